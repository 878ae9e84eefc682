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

void ChatWindowViewController::beginRecord() {
    m_voice->beginRecord();
}

void ChatWindowViewController::finishRecord() {
    m_voice->finishRecord();
}

std::shared_ptr<ui::View> ChatWindowViewController::voiceHostView() {
    return view();
}

void ChatWindowViewController::showOwnVoice(const std::string& stamp, const std::string& msgId,
                                            const std::string& hash) {
    auto session = Util::getCurrentUserInfo();
    m_lastMsgId = msgId;
    m_showTime = calculateTimedifference();
    m_msgType = "2";
    m_content = stamp;
    auto message = std::make_shared<ChartMessage>();
    message->icon = kOwnHeadPicture;
    message->messageType = 1;
    message->xm = session->xm;
    message->content = stamp;
    message->showTime = m_showTime;
    message->msgId = msgId;
    message->msgType = Value("2");
    message->destType = m_destType;
    auto frame = std::make_shared<ChartCellFrame>();
    frame->setChartMessage(message);
    frame->chartCellMsgType = "2";
    frame->isSuccess = "0";
    frame->msgHash = hash;
    appendOwnMessage(frame);
    insertData(msgId, session->uid, session->xm, stamp, "2", m_destId, m_destType, m_showTime, "2",
               foundation::formatDate(foundation::currentDate(), "yyyy-MM-dd HH:mm:ss"), hash, m_destId);
}

void ChatWindowViewController::sendVoiceKey(const std::string& key, const std::string& msgId,
                                            const std::string& hash) {
    m_msgType = "2";
    m_content = key;
    sendMsg("2", key, msgId, hash);
}

void ChatWindowViewController::reloadVoiceRow(const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_cellFrames.size()) return;
    m_tableView->reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
}

void ChatWindowViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                               const ui::IndexPath& indexPath) {
    auto* chart = dynamic_cast<ChartCell*>(&cell);
    if (!chart || indexPath.row < 0 || std::size_t(indexPath.row) >= m_cellFrames.size()) return;
    m_voice->willDisplayCell(*chart, *m_cellFrames[std::size_t(indexPath.row)], indexPath);
}

} // namespace school
