#include "standin/longconn/Handlers.h"

#include <algorithm>

namespace standin::longconn {

using foundation::Value;

namespace {

// The chat request as the client sends it: "msgType" absent for text, every other member
// required with its JSON type. The sender is never read from it: it is the session's user.
std::optional<ChatMessage> readChatRequest(const Value& request) {
    const auto destId = wholeNumber(request["destId"]);
    const auto destType = wholeNumber(request["destType"]);
    const Value& msgTypeValue = request["msgType"];
    const auto msgType =
        msgTypeValue.isNothing() ? std::optional<std::int64_t>(0) : wholeNumber(msgTypeValue);
    const Value& content = request["content"];
    const Value& hash = request["hash"];
    if (!destId || !destType || !msgType || !content.isText() || !hash.isText()) return std::nullopt;
    if (*destType != kDestUser && *destType != kDestGroup) return std::nullopt;
    if (*msgType < 0 || *msgType > 2) return std::nullopt;
    ChatMessage message;
    message.destId = *destId;
    message.destType = static_cast<int>(*destType);
    message.msgType = static_cast<int>(*msgType);
    message.content = content.text();
    message.hash = hash.text();
    return message;
}

} // namespace

// 200: stores the message for its recipients, answers the sender {"hash", "msgId",
// "sendTime"} and hands it at once to the recipients who are online.
void chat(const Exchange& ex) {
    auto request = ex.payload();
    auto message = request ? readChatRequest(*request) : std::nullopt;
    if (!message) {
        ex.reply(kErrBadPacket);
        return;
    }
    message->senderId = ex.uid;
    auto id = ex.server.postChat(*message, ServerCore::ChatSender::User);
    if (!id) {
        ex.reply(id.error().code);
        return;
    }
    ex.replySealed(
        Value::object({{"hash", message->hash}, {"msgId", message->id}, {"sendTime", message->sendTime}}));
}

core::Result<std::int64_t> ServerCore::postChat(ChatMessage& message, ChatSender from) {
    Directory& directory = *m_directory;
    const auto sender = directory.user(message.senderId);
    if (!sender) return core::makeError("the sender is unknown", kErrServer);

    // The hash is stored with the message and read back on every resend: only as long as a
    // client's hash is.
    if (from == ChatSender::User && message.hash.size() > m_options.maxHashBytes)
        return core::makeError("the hash is too long", kErrBadPacket);
    // A resend after a lost answer, or of a message its sender could not see acknowledged.
    if (auto stored = directory.recentMessage(message.senderId, message.hash)) {
        message = *stored;
        return message.id;
    }
    message.senderName = sender->fullName;
    message.sendTime = m_options.sendTimeText();

    std::vector<std::int64_t> recipients;
    if (message.destType == kDestUser) {
        if (!directory.user(message.destId)) return core::makeError("no such user", kErrNoSuchUser);
        recipients.push_back(message.destId);
    } else {
        auto members = directory.groupMembers(message.destId);
        if (!members) return core::makeError("no such group", kErrNoSuchUser);
        if (std::find(members->begin(), members->end(), message.senderId) == members->end())
            return core::makeError("the sender is not in the group", kErrNoPermission);
        for (auto member : *members)
            if (member != message.senderId) recipients.push_back(member);
    }

    // A message that could never reach its recipients in one frame is refused now rather
    // than stuck at the head of their queues.
    if (!fitsEveryRecipient(message))
        return core::makeError("the message does not fit in a frame", kErrBadPacket);
    // Past a user's bound the sender is refused at once ("err" 1, which the client shows),
    // and nothing is stored.
    const std::string rateKey = std::to_string(message.senderId);
    if (from == ChatSender::User && m_chatRate.take(rateKey))
        return core::makeError("too many messages a minute", kErrNoPermission);
    auto id = directory.storeMessage(message, recipients);
    if (!id) {
        // Not kept (a full disk): it does not use up the sender's minute.
        if (from == ChatSender::User) m_chatRate.giveBack(rateKey);
        core::Log::line("standin long connection: storing a message failed: " + id.error().message);
        return core::makeError("the message was not stored", kErrServer);
    }
    if (from == ChatSender::User && m_inBatch) m_batchChatTakes.push_back(rateKey);
    message.id = *id;

    for (auto recipient : recipients) {
        auto target = connectionOf(recipient);
        if (!target) continue;
        if (auto frame = pageFrame({message}, 1, message.destType, target->key))
            sendFrame(target, std::move(*frame), kCodeUnread);
    }
    return message.id;
}

} // namespace standin::longconn
