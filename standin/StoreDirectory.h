/*
 * Declares the Directory that answers the long-connection server from a Store: sessions, users,
 * group members, stored chat messages and their delivery, session expiry and batched work, each
 * through one override.
 */
#pragma once

#include "standin/Directory.h"

#include <memory>

namespace standin {

class Store;

// The long-connection server's view of the store: sessions, users, groups and the chat
// messages with their delivery state.
class StoreDirectory final : public Directory {
public:
    // Explicit, so a Store is never turned into a directory by an implicit conversion.
    explicit StoreDirectory(Store& store) : m_store(store) {}

    std::optional<SessionRecord> session(const std::string& ssid) override;
    std::optional<UserRecord> user(std::int64_t uid) override;
    std::optional<std::vector<std::int64_t>> groupMembers(std::int64_t groupId) override;
    core::Result<std::int64_t> storeMessage(const ChatMessage& message,
                                            const std::vector<std::int64_t>& recipients) override;
    std::optional<ChatMessage> recentMessage(std::int64_t sender, const std::string& hash) override;
    core::Result<std::vector<ChatMessage>> undeliveredMessages(std::int64_t recipient, int destType,
                                                               std::size_t limit) override;
    core::Result<std::size_t> markDelivered(std::int64_t recipient,
                                            const std::vector<std::int64_t>& ids) override;
    core::Status dropUndeliverable(std::int64_t recipient, std::int64_t id) override;
    bool expireSession(const std::string& ssid) override;
    core::Status batch(const std::function<core::Status()>& fn) override;

private:
    // A reference, not ownership: the Store passed in must outlive this directory.
    Store& m_store;
};

} // namespace standin
