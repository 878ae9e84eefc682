#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace school {

class UserData;

// The one owner of the chat's unread counters: the session's uRdCnt (each conversation's
// count, keyed by the text of its number) and unreadCount (the total the badge shows).
// Every change goes through here: an entry below zero counts as none, the total never goes
// below zero, the map is mirrored into the UnreadMsg table, and kUnreadCountsChanged is
// posted. Main thread only.
class UnreadCounts {
public:
    explicit UnreadCounts(std::shared_ptr<UserData> user);
    // The signed-in session's counters.
    static UnreadCounts current();

    // The key of a conversation: the text of its number ("0042" and 42 are both "42").
    static std::string keyOf(const std::string& conversation);
    static std::string keyOf(std::int64_t conversation) { return std::to_string(conversation); }
    // The count an entry stands for: never below zero.
    static std::uint64_t clamped(const foundation::Value& count);
    // The sum of a map's entries, each clamped.
    static std::uint64_t sum(const foundation::Value& counts);

    std::uint64_t total() const;
    std::uint64_t of(const std::string& key) const;

    // The conversation is read: its count goes to zero and leaves the total.
    void markRead(const std::string& key);
    // One more unread message of a conversation; the total is the sum of the counts again.
    // Not written: a pull writes the counts with its page (write()).
    void add(const std::string& key);
    // The total is the sum of the counts again; the counts themselves stay as they are.
    void recount();
    // Writes every entry (clamped) of `counts` into UnreadMsg; the first failure. A pull
    // writes the counts its page will have inside the page's transaction.
    core::Status write(const foundation::Value& counts) const;
    // The log-in: the map from UnreadMsg, and the total as their sum in 32 bits, as the
    // stored counts always were.
    void load();

private:
    void changed(bool save);

    std::shared_ptr<UserData> m_user;
};

} // namespace school
