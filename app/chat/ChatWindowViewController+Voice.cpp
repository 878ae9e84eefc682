// The window's side of voice messages: it forwards the input bar's holds and the rows about to
// show to its ChatVoice, and shows, stores and sends what a hold recorded.
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatWindowViewController.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/DateFormat.h"

namespace school {

using foundation::Value;

// Holds on the input bar are forwarded unchanged to ChatVoice.
void ChatWindowViewController::beginRecord() {
    m_voice->beginRecord();
}

void ChatWindowViewController::finishRecord() {
    m_voice->finishRecord();
}

std::shared_ptr<ui::View> ChatWindowViewController::voiceHostView() {
    return view();
}

// Shows a voice row whose content is the recording's stamp and stores it as failed, without
// sending it. sendVoiceKey later sends the key under the same msgId and hash, so the answer
// matches this row.
void ChatWindowViewController::showOwnVoice(const std::string& stamp, const std::string& msgId,
                                            const std::string& hash) {
    m_msgType = kVoiceMessage;
    m_content = stamp;
    addOwnMessage(kVoiceMessage, stamp, msgId, hash);
}

void ChatWindowViewController::sendVoiceKey(const std::string& key, const std::string& msgId,
                                            const std::string& hash) {
    m_msgType = kVoiceMessage;
    m_content = key;
    sendMsg(kVoiceMessage, key, msgId, hash);
}

void ChatWindowViewController::reloadVoiceRow(const ui::IndexPath& indexPath) {
    // Rows may have changed since the voice asked, so an index out of range is ignored.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_frames.size()) return;
    m_tableView->reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
}

void ChatWindowViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                               const ui::IndexPath& indexPath) {
    // Cells that are not ChartCell and indexes outside the rows are skipped. cellFrame lays out
    // the row if it is needed.
    auto* chart = dynamic_cast<ChartCell*>(&cell);
    if (!chart || indexPath.row < 0 || std::size_t(indexPath.row) >= m_frames.size()) return;
    m_voice->willDisplayCell(*chart, *cellFrame(std::size_t(indexPath.row)), indexPath);
}

} // namespace school
