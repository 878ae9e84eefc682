// Sending with acknowledgement, time-out and resend.
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatEmoticons.h"
#include "chat/ChatWindowViewController.h"
#include "chat/PendingChatMessages.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/longconn/SocketCodes.h"
#include "common/longconn/StringMd5.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/MessageStore.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/net/SocketClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"

#include <chrono>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The value sent in the envelope's "code" field and also passed as the tag of the socket's write
// and read, so the request and the read that waits for its answer carry the same mark.
constexpr int kCodeChat = 200;
// The pattern of the send times that addOwnMessage and resendRow write to the store and that
// calculateTimedifference parses back, so a change here must still hold for all three.
constexpr const char* kSendTimePattern = "yyyy-MM-dd HH:mm:ss";

} // namespace

// The current date as text, down to milliseconds. talkBtnClick appends it to the content before
// hashing, so the same text sent at different moments gets different hashes.
std::string ChatWindowViewController::stringFromDate() {
    return foundation::formatCurrentDate("yyyymmddHHmmssSSS");
}

// appendRow adds the frame as the last row with an empty stored record, and the wait is armed
// under the frame's msgId. The frame must therefore carry a message. The table is then reloaded
// and scrolled to the new row.
void ChatWindowViewController::appendOwnMessage(const std::shared_ptr<ChartCellFrame>& frame) {
    appendRow(frame);
    // The 15.0 s wait of the message starts when it shows as sending.
    m_sendTimeouts.arm(frame->chartMessage()->msgId);
    m_tableView->reloadData();
    tableViewScrollCurrentIndexPath();
}

// Shows an own message as sending and writes its row to the store, but sends nothing. Callers
// follow it with sendMsg or an upload under the same msgId and hash, so that the answer matches
// this row. It also sets m_lastMsgId and m_showTime.
std::shared_ptr<ChartCellFrame> ChatWindowViewController::addOwnMessage(const char* msgType,
                                                                        const std::string& content,
                                                                        const std::string& msgId,
                                                                        const std::string& hash) {
    m_lastMsgId = msgId;
    // Worked out before the new row exists, and only from Sent rows, so the comparison is with the
    // last delivered message.
    m_showTime = calculateTimedifference();
    auto session = currentUser();
    auto message = std::make_shared<ChartMessage>();
    message->icon = kOwnHeadPicture;
    // 1 is what isFromSelf gives for the current user's uid, so the row stands on the own side
    // here just as it will after a reload.
    message->messageType = 1;
    message->xm = session->identity().xm;
    message->content = content;
    message->showTime = m_showTime;
    message->msgId = msgId;
    message->msgType = Value(msgType);
    message->destType = m_destType;
    auto frame = std::make_shared<ChartCellFrame>();
    frame->setChartMessage(message);
    frame->chartCellMsgType = msgType;
    // storedText gives the text form of the state that frames carry; sendStateOf reads it back in
    // sendFailureWith.
    frame->isSuccess = storedText(SendState::Sending);
    frame->msgHash = hash;
    appendOwnMessage(frame);

    // Stored as failed until the service acknowledges it: a run that ends before the answer
    // leaves it to be sent again.
    using foundation::integerValueOfText;
    MessageRow row;
    row.msgid = Value(integerValueOfText(msgId));
    row.uid = Value(integerValueOfText(session->identity().uid));
    row.xm = Value(session->identity().xm);
    row.content = Value(content);
    row.msgType = Value(integerValueOfText(msgType));
    row.destId = Value(integerValueOfText(m_destId));
    row.destType = Value(integerValueOfText(m_destType));
    row.showTime = Value(m_showTime);
    row.state = SendState::Failed;
    row.sendTime = Value(foundation::formatCurrentDate(kSendTimePattern));
    row.hash = hash;
    // with takes the same value as destId.
    row.with = row.destId;
    // The insert's result goes to core::Log::failed and the frame is returned either way, so a
    // failed write still leaves the message on screen.
    core::Log::failed(MessageStore::current().insert(row));
    return frame;
}

// A linear search from the top that returns the first matching row. msgIdOf reads rows that are
// not laid out from their stored record, so the search builds no frames.
std::optional<std::size_t> ChatWindowViewController::rowOfMessage(const std::string& msgId) const {
    for (std::size_t row = 0; row < m_frames.size(); ++row)
        if (msgIdOf(row) == msgId) return row;
    return std::nullopt;
}

// The emoticon text is replaced and written back before the id and hash are made. The hash is md5
// of the content plus the current time. The row is shown and stored before the socket write, so it
// already exists when the answer arrives. Empty text is not rejected here.
void ChatWindowViewController::talkBtnClick(ui::TextView& textView) {
    m_msgType = "0";
    std::string content = textView.text();
    replaceEmoticonTexts(content);
    textView.setText(content);

    const std::string msgId = PendingChatMessages::shared()->temporaryMessageId();
    const auto frame = addOwnMessage(kTextMessage, content, msgId, md5HexDigest(content + stringFromDate()));
    sendMsg(kTextMessage, content, msgId, frame->msgHash);

    textView.setText("");
    foundation::NotificationCenter::defaultCenter().post(KeyBordVIew::kChangeSizeNotification);
}

// Builds the request, registers a pending entry under the hash and msgId that SendMsgSuc later
// looks up, and then writes the encrypted envelope. The entry is added before the write, so even a
// fast answer finds it.
void ChatWindowViewController::sendMsg(const std::string& type, const std::string& content,
                                       const std::string& msgId, const std::string& hash) {
    Value request = Value::object({{"destId", foundation::intValueOfText(m_destId)},
                                   {"destType", foundation::intValueOfText(m_destType)}});
    std::string sent = content;
    // Text goes out without a msgType and with its emoticon text replaced. A resent text whose row
    // content SendMsgSuc turned back with replaceEmoticonKeys is replaced again here. Other types
    // carry msgType as an integer.
    if (type == "0") {
        replaceEmoticonTexts(sent);
    } else {
        request.set("msgType", Value(foundation::intValueOfText(type)));
    }
    request.set("content", Value(sent));
    request.set("hash", Value(hash));

    chatCacheModel entry;
    entry.msgIdStr = msgId;
    entry.contentStr = sent;
    entry.hashStr = hash;
    // SendMsgSuc finds entries by windowKey, the raw this pointer. The weak pointer is kept
    // alongside it.
    entry.window = std::weak_ptr<const void>(self());
    entry.windowKey = this;
    PendingChatMessages::shared()->append(std::move(entry));

    // Written whatever the connection's state: a send that never arrives ends in the wait.
    const Value envelope = Value::object(
        {{"ssid", currentUser()->ssid()}, {"data", Util::encDataWithPswDic(request)}, {"code", kCodeChat}});
    foundation::Data frame = Util::encDataWithDic(envelope);
    // When the envelope is empty or there is no socket, the pending entry has already been added,
    // so the row is left to its wait.
    if (frame.empty() || !m_socket) return;
    m_socket->writeData(std::move(frame), net::SocketClient::kNoTimeout, kCodeChat);
    // The read is posted right after the write, with the same tag and no time-out.
    m_socket->readData(net::SocketClient::kNoTimeout, kCodeChat);
}

// Returns "" when the latest Sent message of this person or group conversation is at most
// kShowTimeGap seconds old. Otherwise it returns the current time as "MM-dd HH:mm". For example, a
// last send 40 s ago gives "" whenever kShowTimeGap is 40 or more.
std::string ChatWindowViewController::calculateTimedifference() {
    std::optional<std::string> latest;
    // Only messages sent or received count, not own ones still waiting.
    if (m_destType == kPerson || m_destType == kGroup) {
        // Other destination types skip the lookup, so they always get a time.
        if (auto time = MessageStore::current().latestSendTime(
                foundation::integerValueOfText(currentUser()->identity().uid),
                foundation::integerValueOfText(m_destId), foundation::integerValueOfText(m_destType),
                SendState::Sent);
            time && *time)
            latest = (*time)->stringValue();
    }
    const foundation::Date current = foundation::currentDate();
    if (latest) {
        // A stored time that does not parse falls through to showing the time.
        if (const auto last = foundation::parseDate(*latest, kSendTimePattern)) {
            // A stored time later than now gives a negative difference, which also counts as
            // within the gap.
            if (std::chrono::duration<double>(current - *last).count() <= kShowTimeGap) return "";
        }
    }
    return foundation::formatDate(current, "MM-dd HH:mm");
}

void ChatWindowViewController::SendMsgSuc(const SendMessageAnswer& answer) {
    const int err = answer.err;
    // Cleared for every answer code, whatever it is.
    m_showTime.clear();
    switch (err) {
    case SocketErr::kAnswered: {
        const auto& ack = answer.acknowledgement;
        // Without an acknowledgement nothing changes and the table is not reloaded, so the row
        // stays sending until its wait ends.
        if (!ack) return;
        const Value summary =
            Value::object({{"hash", ack->hash}, {"msgId", ack->msgId}, {"sendTime", ack->sendTime}});
        core::Log::line(format("chatWindow--200SendMsgSuc信息字典：%@", summary));
        auto pending = PendingChatMessages::shared();
        // The oldest of this window's entries with the hash: its message, once, however often
        // it was sent; an entry of another message with the same hash waits for its own answer.
        if (const auto entry = pending->firstOf(ack->hash, this)) {
            std::string content = entry->contentStr;
            replaceEmoticonKeys(content);
            // When no row shows the message, for example after the history was deleted, the stored
            // row is still marked sent and the entry is dropped.
            if (const auto row = rowOfMessage(entry->msgIdStr)) {
                const auto& frame = cellFrame(*row);
                frame->isSuccess = storedText(SendState::Sent);
                // The row takes the emoticon-key form of the content.
                frame->chartMessage()->content = content;
                m_sendTimeouts.cancel(entry->msgIdStr);
            }
            // This turns the stored state from Failed to Sent, which calculateTimedifference
            // counts from then on.
            PendingChatMessages::markRowSent(*entry, *ack, content);
            pending->remove(entry->hashStr, entry->msgIdStr);
        }
        core::Log::line(format(" [Util getCurrentUserInfo].msgIdArr %@", pending->logSummary()));
        m_tableView->reloadData();
        return;
    }
    // These codes only show an alert. They touch neither the row nor the pending entry, so the
    // row's wait decides its state.
    case 1:
    case 2:
    case 3: {
        const char* title = err == 1 ? "无权限" : err == 2 ? "用户不存在" : "文件不存在";
        auto alert = std::make_shared<ui::AlertView>(title, "", nullptr, "确定");
        alert->show();
        return;
    }
    // Codes 90 and 99 are logged; any other code is ignored.
    case 90:
        core::Log::line("chatWindow--数据包不合法");
        return;
    case 99:
        core::Log::line("chatWindow--服务端错误");
        return;
    default:
        return;
    }
}

void ChatWindowViewController::sendFailureWith(const foundation::Notification& note) {
    // The notification's object holds the msgId of the message whose wait ended.
    const std::string msgId = note.object.stringValue();
    for (std::size_t row = 0; row < m_frames.size(); ++row) {
        if (msgIdOf(row) != msgId) continue;
        const auto& frame = cellFrame(row);
        // Rows already Sent are skipped, so a wait that ends after the acknowledgement cannot mark
        // them failed. cellFrame lays out the row if needed. Only the first matching row that is
        // not Sent is marked, and only that row is reloaded.
        if (!frame->chartMessage() || sendStateOf(frame->isSuccess) == SendState::Sent) continue;
        frame->isSuccess = storedText(SendState::Failed);
        m_tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(row), 0)},
                                            ui::TableViewRowAnimation::None);
        return;
    }
}

void ChatWindowViewController::repeatActionWith(const ui::IndexPath& idx) {
    view()->endEditing(true);
    chatToolHide();
    // Kept for actionSheetClickedButtonAtIndex, which resends the row at this path.
    m_resendIndexPath = idx;
    isSendOfNotSuccess();
}

void ChatWindowViewController::isSendOfNotSuccess() {
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消发送", "重新发送");
    // The window is the delegate, so the choice reaches actionSheetClickedButtonAtIndex and
    // willPresentActionSheet.
    sheet->setDelegate(self());
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    sheet->setTag(kResendSheetTag);
    sheet->showInView(*view());
}

void ChatWindowViewController::willPresentActionSheet(ui::ActionSheet& actionSheet) {
    // Only the resend sheet's buttons are recoloured.
    if (actionSheet.tag() != kResendSheetTag) return;
    for (const auto& button : actionSheet.buttons()) {
        button->setTitleColor(ui::Color::red(), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::black(), ui::ControlState::Selected);
    }
}

void ChatWindowViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet,
                                                               int buttonIndex) {
    // The picture sheet closes the picker first. Button 0 sends the chosen picture; any other
    // button drops it.
    if (actionSheet.tag() == kPictureSheetTag) {
        auto picker = m_picker;
        if (picker) picker->dismissViewController(true);
        m_picker.reset();
        if (buttonIndex == 0)
            sendPicture();
        else
            sendImage.reset();
        return;
    }
    // A resend needs this sheet's tag, button 0 and a remembered path.
    if (actionSheet.tag() != kResendSheetTag || buttonIndex != 0 || !m_resendIndexPath) return;
    const auto row = static_cast<std::size_t>(m_resendIndexPath->row);
    // The rows may have changed since the sheet opened, so an index past the end is ignored.
    if (row < m_frames.size()) resendRow(row);
}

// Moves the row to the end as a new send: it takes a new show time and the sending state, leaves
// both parallel arrays, loses its old wait and comes back through appendOwnMessage with a new one.
// `frame` holds its own copy of the shared pointer, so erasing the row's slot does not free it.
void ChatWindowViewController::resendRow(std::size_t row) {
    const auto frame = cellFrame(row);
    const auto message = frame->chartMessage();
    if (!message) return;
    m_lastMsgId = message->msgId;
    m_showTime = calculateTimedifference();
    frame->isSuccess = storedText(SendState::Sending);
    message->showTime = m_showTime;
    frame->setChartMessage(message);
    // Both arrays are erased at the same index to keep them aligned. The row appended next gets an
    // empty stored record, so from then on its msgId comes from the frame.
    m_stored.erase(m_stored.begin() + static_cast<std::ptrdiff_t>(row));
    m_frames.erase(m_frames.begin() + static_cast<std::ptrdiff_t>(row));
    // A new send waits its own 15.0 s.
    m_sendTimeouts.cancel(message->msgId);
    appendOwnMessage(frame);
    // Only the stored send time and showTime change; the stored state stays as it was.
    MessageStore::current().restamp(message->msgId, foundation::formatCurrentDate(kSendTimePattern),
                                    m_showTime);

    // A picture is uploaded again from the disk cache of its file-server address.
    if (frame->chartCellMsgType == "1") {
        const std::string address = format("%@%@", AppConfig::fileServer(), message->content);
        auto image = ImageDownloader::shared().cache()->imageFromDisk(address);
        core::Log::line(format("cachedImage -- %@", image ? Value(address) : Value()));
        // With no cached copy, the placeholder image is what gets posted.
        if (!image) image = graphics::Image::named(kPicturePlaceholder);
        postData(image, message->msgId, frame->msgHash);
        return;
    }
    if (frame->chartCellMsgType == "2") {
        // The recording's AMR under its stamp, uploaded again.
        auto amr = ChatVoice::amrPathFor(message->content);
        auto bytes = amr ? foundation::FileManager::readFile(*amr)
                         : core::Result<foundation::Data>(core::makeError("no file"));
        // A missing or unreadable recording is posted as empty data.
        m_voice->pstData(bytes ? *bytes : foundation::Data{}, message->msgId, frame->msgHash);
        return;
    }
    // Every other type goes out again as text.
    sendMsg("0", message->content, message->msgId, frame->msgHash);
}

} // namespace school
