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
    ServerCore& server = ex.server;
    Directory& directory = server.directory();
    const auto sender = directory.user(ex.uid);
    if (!sender) {
        ex.reply(kErrServer);
        return;
    }
    auto request = ex.payload();
    auto message = request ? readChatRequest(*request) : std::nullopt;
    if (!message) {
        ex.reply(kErrBadPacket);
        return;
    }
    message->senderId = ex.uid;
    message->senderName = sender->fullName;
    message->sendTime = server.options().sendTimeText();

    std::vector<std::int64_t> recipients;
    if (message->destType == kDestUser) {
        if (!directory.user(message->destId)) {
            ex.reply(kErrNoSuchUser);
            return;
        }
        recipients.push_back(message->destId);
    } else {
        auto members = directory.groupMembers(message->destId);
        if (!members) {
            ex.reply(kErrNoSuchUser);
            return;
        }
        if (std::find(members->begin(), members->end(), ex.uid) == members->end()) {
            ex.reply(kErrNoPermission);
            return;
        }
        for (auto member : *members)
            if (member != ex.uid) recipients.push_back(member);
    }

    // A message that could never reach its recipients in one frame is refused now rather
    // than stuck at the head of their queues.
    if (!server.pageFrame({*message}, 1, message->destType, ex.key)) {
        ex.reply(kErrBadPacket);
        return;
    }
    auto id = directory.storeMessage(*message, recipients);
    if (!id) {
        core::Log::line("standin long connection: storing a message failed: " + id.error().message);
        ex.reply(kErrServer);
        return;
    }
    message->id = *id;
    ex.replySealed(
        Value::object({{"hash", message->hash}, {"msgId", message->id}, {"sendTime", message->sendTime}}));

    for (auto recipient : recipients) {
        auto target = server.connectionOf(recipient);
        if (!target) continue;
        if (auto frame = server.pageFrame({*message}, 1, message->destType, target->key))
            server.sendFrame(target, std::move(*frame), kCodeUnread);
    }
}

} // namespace standin::longconn
