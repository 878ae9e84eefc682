/*
 * Keeps the process's list of messages awaiting acknowledgement, hands out negative temporary ids,
 * and settles acknowledgements whose sending window has gone. shared() fetches the environment's
 * one list and subscribes it. Windows then append entries at each send, look them up with firstOf
 * and remove them once settled. When an acknowledgement matches an entry whose window has expired,
 * SendMsgSuc marks the stored row sent and drops the entry.
 */
#include "chat/PendingChatMessages.h"

#include "chat/ChatEmoticons.h"
#include "common/environment/AppEnvironment.h"
#include "common/storage/MessageStore.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"

#include <algorithm>

namespace school {

using foundation::Value;

std::shared_ptr<PendingChatMessages> PendingChatMessages::shared() {
    auto list = AppEnvironment::current().instance<PendingChatMessages>();
    list->attach();
    return list;
}

// Runs on every shared() call but subscribes only the first time. The subscription lives in m_sent
// and refers to the list weakly, so it does not keep the list alive.
void PendingChatMessages::attach() {
    if (m_attached) return;
    m_attached = true;
    m_sent = observeCode<SendMessageAnswer>(weak_from_this(), &PendingChatMessages::SendMsgSuc);
}

void PendingChatMessages::append(chatCacheModel entry) {
    m_entries.push_back(std::move(entry));
}

void PendingChatMessages::remove(const std::string& hash, const std::string& msgId) {
    std::erase_if(m_entries,
                  [&](const chatCacheModel& e) { return e.hashStr == hash && e.msgIdStr == msgId; });
}

std::optional<chatCacheModel> PendingChatMessages::firstOf(const std::string& hash,
                                                           const void* window) const {
    for (const auto& entry : m_entries)
        if (entry.hashStr == hash && entry.windowKey == window) return entry;
    return std::nullopt;
}

// Each id is one below the lowest of the last issued id (on the first call, the store's lowest id
// capped at 0) and every entry's id. With a store lowest of -5 and an entry "-7", the result is
// "-8". A store holding only positive ids gives "-1".
std::string PendingChatMessages::temporaryMessageId() {
    std::int64_t lowest = 0;
    if (m_lowestIssued) {
        lowest = *m_lowestIssued;
    } else {
        // Ids of an earlier run stay in the table (failed messages keep theirs): start below them.
        lowest = std::min<std::int64_t>(0, MessageStore::current().lowestMsgid());
    }
    for (const auto& entry : m_entries)
        lowest = std::min(lowest, foundation::integerValueOfText(entry.msgIdStr));
    m_lowestIssued = lowest - 1;
    return std::to_string(*m_lowestIssued);
}

void PendingChatMessages::markRowSent(const chatCacheModel& entry, const ChatAcknowledgement& ack,
                                      const std::string& content) {
    MessageStore::current().markSent(entry.msgIdStr, entry.hashStr, ack.msgId, content, ack.sendTime);
}

Value PendingChatMessages::logSummary() const {
    // One text per entry: the list is logged at every acknowledgement and may be long.
    foundation::Array list;
    list.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        list.emplace_back(entry.msgIdStr + " " + entry.hashStr);
    return Value(std::move(list));
}

// Acknowledgements of messages whose window has gone; an open window settles its own.
void PendingChatMessages::SendMsgSuc(const SendMessageAnswer& answer) {
    const auto& ack = answer.acknowledgement;
    if (!ack) return;
    // Only the first matching entry whose window has expired is settled; entries whose window
    // still lives are skipped even when their hash matches.
    auto orphaned = std::find_if(m_entries.begin(), m_entries.end(), [&](const chatCacheModel& e) {
        return e.hashStr == ack->hash && e.window.expired();
    });
    if (orphaned == m_entries.end()) return;
    // Copied because remove() erases from the vector the iterator points into.
    const chatCacheModel entry = *orphaned;
    std::string content = entry.contentStr;
    replaceEmoticonKeys(content);
    markRowSent(entry, *ack, content);
    remove(entry.hashStr, entry.msgIdStr);
    core::Log::line(foundation::format("chatWindow--已关闭的会话的消息已送达：%@", Value(entry.msgIdStr)));
}

} // namespace school
