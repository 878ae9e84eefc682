// Sending with acknowledgement, time-out and resend.
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatEmoticons.h"
#include "chat/ChatWindowViewController.h"
#include "chat/PendingChatMessages.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/longconn/StringMd5.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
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

constexpr int kCodeChat = 200;
constexpr const char* kSendTimePattern = "yyyy-MM-dd HH:mm:ss";

} // namespace

std::string ChatWindowViewController::stringFromDate() {
    return foundation::formatCurrentDate("yyyymmddHHmmssSSS");
}

void ChatWindowViewController::appendOwnMessage(const std::shared_ptr<ChartCellFrame>& frame) {
    m_cellFrames.push_back(frame);
    // The 15.0 s wait of the message starts when it shows as sending.
    m_sendTimeouts.arm(frame->chartMessage()->msgId);
    m_tableView->reloadData();
    tableViewScrollCurrentIndexPath();
}

std::optional<std::size_t> ChatWindowViewController::rowOfMessage(const std::string& msgId) const {
    for (std::size_t row = 0; row < m_cellFrames.size(); ++row)
        if (m_cellFrames[row]->chartMessage() && m_cellFrames[row]->chartMessage()->msgId == msgId)
            return row;
    return std::nullopt;
}

void ChatWindowViewController::talkBtnClick(ui::TextView& textView) {
    m_msgType = "0";
    std::string content = textView.text();
    replaceEmoticonTexts(content);
    textView.setText(content);

    const std::string msgId = PendingChatMessages::shared()->temporaryMessageId();
    m_lastMsgId = msgId;
    m_showTime = calculateTimedifference();

    auto message = std::make_shared<ChartMessage>();
    message->messageType = 1;
    message->content = content;
    message->showTime = m_showTime;
    message->msgId = msgId;
    message->msgType = Value("0");
    message->destType = m_destType;
    auto frame = std::make_shared<ChartCellFrame>();
    frame->setChartMessage(message);
    message->xm = currentUser()->xm;
    frame->chartCellMsgType = "0";
    frame->isSuccess = "0";
    frame->msgHash = md5HexDigest(content + stringFromDate());
    appendOwnMessage(frame);

    insertData(msgId, currentUser()->uid, currentUser()->xm, content, "0", m_destId, m_destType, m_showTime,
               "2", foundation::formatCurrentDate(kSendTimePattern), frame->msgHash, m_destId);
    sendMsg("0", content, msgId, frame->msgHash);

    textView.setText("");
    foundation::NotificationCenter::defaultCenter().post(KeyBordVIew::kChangeSizeNotification);
}

void ChatWindowViewController::sendMsg(const std::string& type, const std::string& content,
                                       const std::string& msgId, const std::string& hash) {
    Value request = Value::object({{"destId", foundation::intValueOfText(m_destId)},
                                   {"destType", foundation::intValueOfText(m_destType)}});
    std::string sent = content;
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
    entry.window = std::weak_ptr<const void>(self());
    entry.windowKey = this;
    PendingChatMessages::shared()->append(std::move(entry));

    // Written whatever the connection's state: a send that never arrives ends in the wait.
    const Value envelope = Value::object(
        {{"ssid", currentUser()->ssid()}, {"data", Util::encDataWithPswDic(request)}, {"code", kCodeChat}});
    foundation::Data frame = Util::encDataWithDic(envelope);
    if (frame.empty() || !m_socket) return;
    m_socket->writeData(std::move(frame), net::SocketClient::kNoTimeout, kCodeChat);
    m_socket->readData(net::SocketClient::kNoTimeout, kCodeChat);
}

std::string ChatWindowViewController::calculateTimedifference() {
    std::optional<std::string> latest;
    if (auto db = currentUserDatabase(); db && (m_destType == kPerson || m_destType == kGroup)) {
        const Value me(foundation::integerValueOfText(currentUser()->uid));
        const Value dest(foundation::integerValueOfText(m_destId));
        const Value type(foundation::integerValueOfText(m_destType));
        // Only messages sent or received count, not own ones still waiting.
        auto rows =
            m_destType == kPerson
                ? db->query("SELECT max(sendTime) AS latest FROM Msg WHERE ((uid=? AND destId=?) OR "
                            "(destId=? AND uid=?)) AND destType=? AND isSuccess =?",
                            {me, dest, me, dest, type, Value("1")})
                : db->query("SELECT max(sendTime) AS latest FROM Msg WHERE destId=? AND destType=? AND "
                            "isSuccess =?",
                            {dest, type, Value("1")});
        if (rows && !rows->empty() && !rows->front()["latest"].isNil())
            latest = rows->front()["latest"].stringValue();
    }
    const foundation::Date current = foundation::currentDate();
    if (latest) {
        if (const auto last = foundation::parseDate(*latest, kSendTimePattern)) {
            if (std::chrono::duration<double>(current - *last).count() <= kShowTimeGap) return "";
        }
    }
    return foundation::formatDate(current, "MM-dd HH:mm");
}

void ChatWindowViewController::insertData(const std::string& msgid, const std::string& uid,
                                          const std::string& xm, const std::string& content,
                                          const std::string& msgType, const std::string& destId,
                                          const std::string& destType, const std::string& showTime,
                                          const std::string& isSuccess, const std::string& sendTime,
                                          const std::string& hash, const std::string& with) {
    auto db = currentUserDatabase();
    if (!db) return;
    using foundation::integerValueOfText;
    core::Log::failed(
        db->run("INSERT OR REPLACE INTO Msg "
                "(msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,sendTime,"
                "hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                {Value(integerValueOfText(msgid)), Value(integerValueOfText(uid)), Value(xm), Value(content),
                 Value(integerValueOfText(msgType)), Value(integerValueOfText(destId)),
                 Value(integerValueOfText(destType)), Value(showTime), Value(isSuccess), Value(sendTime),
                 Value(hash), Value(integerValueOfText(with))}));
    core::Log::failed(db->run("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)",
                              {Value(integerValueOfText(with)), Value(integerValueOfText(destType))}));
}

void ChatWindowViewController::SendMsgSuc() {
    auto session = currentUser();
    const int err = session->err.intValue();
    m_showTime.clear();
    switch (err) {
    case -1: {
        const auto ack = PendingChatMessages::lastAcknowledgement();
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
            if (const auto row = rowOfMessage(entry->msgIdStr)) {
                const auto& frame = m_cellFrames[*row];
                frame->isSuccess = "1";
                frame->chartMessage()->content = content;
                m_sendTimeouts.cancel(entry->msgIdStr);
            }
            PendingChatMessages::markRowSent(*entry, *ack, content);
            pending->remove(entry->hashStr, entry->msgIdStr);
        }
        core::Log::line(format(" [Util getCurrentUserInfo].msgIdArr %@", pending->logSummary()));
        m_tableView->reloadData();
        return;
    }
    case 1:
    case 2:
    case 3: {
        const char* title = err == 1 ? "无权限" : err == 2 ? "用户不存在" : "文件不存在";
        auto alert = std::make_shared<ui::AlertView>(title, "", nullptr, "确定");
        alert->show();
        return;
    }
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
    const std::string msgId = note.object.stringValue();
    for (std::size_t row = 0; row < m_cellFrames.size(); ++row) {
        const auto& frame = m_cellFrames[row];
        if (!frame->chartMessage() || frame->chartMessage()->msgId != msgId || frame->isSuccess == "1")
            continue;
        frame->isSuccess = "2";
        m_tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(row), 0)},
                                            ui::TableViewRowAnimation::None);
        return;
    }
}

void ChatWindowViewController::repeatActionWith(const ui::IndexPath& idx) {
    view()->endEditing(true);
    chatToolHide();
    m_resendIndexPath = idx;
    isSendOfNotSuccess();
}

void ChatWindowViewController::isSendOfNotSuccess() {
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消发送", "重新发送");
    sheet->setDelegate(self());
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    sheet->setTag(kResendSheetTag);
    sheet->showInView(*view());
}

void ChatWindowViewController::willPresentActionSheet(ui::ActionSheet& actionSheet) {
    if (actionSheet.tag() != kResendSheetTag) return;
    for (const auto& button : actionSheet.buttons()) {
        button->setTitleColor(ui::Color::red(), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::black(), ui::ControlState::Selected);
    }
}

void ChatWindowViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet,
                                                               int buttonIndex) {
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
    if (actionSheet.tag() != kResendSheetTag || buttonIndex != 0 || !m_resendIndexPath) return;
    const auto row = static_cast<std::size_t>(m_resendIndexPath->row);
    if (row < m_cellFrames.size()) resendRow(row);
}

void ChatWindowViewController::resendRow(std::size_t row) {
    const auto frame = m_cellFrames[row];
    const auto message = frame->chartMessage();
    if (!message) return;
    m_lastMsgId = message->msgId;
    m_showTime = calculateTimedifference();
    frame->isSuccess = "0";
    message->showTime = m_showTime;
    frame->setChartMessage(message);
    m_cellFrames.erase(m_cellFrames.begin() + static_cast<std::ptrdiff_t>(row));
    // A new send waits its own 15.0 s.
    m_sendTimeouts.cancel(message->msgId);
    appendOwnMessage(frame);
    if (auto db = currentUserDatabase())
        core::Log::failed(db->run("update Msg set sendTime=?,showTime=? WHERE msgid =?",
                                  {Value(foundation::formatCurrentDate(kSendTimePattern)), Value(m_showTime),
                                   Value(foundation::integerValueOfText(message->msgId))}));

    if (frame->chartCellMsgType == "1") {
        const std::string address = format("%@%@", AppConfig::fileServer(), message->content);
        auto image = ImageDownloader::shared().cache()->imageFromDisk(address);
        core::Log::line(format("cachedImage -- %@", image ? Value(address) : Value()));
        if (!image) image = graphics::Image::named(kPicturePlaceholder);
        postData(image, message->msgId, frame->msgHash);
        return;
    }
    if (frame->chartCellMsgType == "2") {
        // The recording's AMR under its stamp, uploaded again.
        auto amr = ChatVoice::amrPathFor(message->content);
        auto bytes = amr ? foundation::FileManager::readFile(*amr)
                         : core::Result<foundation::Data>(core::makeError("no file"));
        m_voice->pstData(bytes ? *bytes : foundation::Data{}, message->msgId, frame->msgHash);
        return;
    }
    sendMsg("0", message->content, message->msgId, frame->msgHash);
}

} // namespace school
