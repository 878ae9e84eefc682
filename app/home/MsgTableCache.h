#pragma once

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace foundation {
class Database;
}

namespace school {

// What the unread pull asks of the Msg table for every item it stores, kept in memory: each
// conversation's latest send time (the show-time rule), read as a date. Each is one seek in
// the index of Msg by conversation; kept, a page of one conversation reads and parses it once.
//
// The answers are those of the queries they replace, as long as every row this pull writes is
// reported through `stored()`. Anything else is noticed, not told: whatever the connection
// changed that was not reported (a chat window's row, a deletion, any table), another
// connection, user or time zone, or a transaction of reported rows that did not commit drops
// what is kept, and the next question reads the conversation's newest row again.
class MsgTableCache {
public:
    static constexpr int kFriends = 0;
    static constexpr int kGroups = 1;

    // The date of max(sendTime) of a conversation's rows (friends: between `me` and the
    // partner, either way; groups: to the group), in "yyyy-MM-dd HH:mm:ss"; nothing when it
    // has none or the latest is no such date. Only kFriends and kGroups have conversations.
    std::optional<foundation::Date> latestSendDate(const std::shared_ptr<foundation::Database>& db,
                                                   std::int64_t me, int destType, std::int64_t conversation);
    // A Msg row was just written with these values; `sentDate` is `sendTime` read as above.
    void stored(const std::shared_ptr<foundation::Database>& db, const foundation::Value& uid,
                const foundation::Value& destId, int destType, const foundation::Value& sendTime,
                std::optional<foundation::Date> sentDate);
    // The caller is about to write rows of other tables and report them with `wroteBeside()`
    // (first taking in what anyone else wrote before).
    void sync(const std::shared_ptr<foundation::Database>& db, std::int64_t me);
    void wroteBeside(const std::shared_ptr<foundation::Database>& db);
    // The transaction holding the reported rows committed.
    void committed();
    void clear();

private:
    struct Latest {
        std::string text;
        std::optional<foundation::Date> date;
    };
    using Conversation = std::pair<int, std::int64_t>; // destType, partner or group

    void restamp(const foundation::Database& db);

    std::weak_ptr<foundation::Database> m_db;
    std::int64_t m_me = 0;
    std::int64_t m_changes = -1;
    std::string m_zone;
    // Reported rows wait for a COMMIT: a rollback before it takes them away.
    bool m_uncommitted = false;
    // Conversations read so far; nothing for one without rows.
    std::map<Conversation, std::optional<Latest>> m_latest;
    foundation::DateFormatter m_sendTimes{"yyyy-MM-dd HH:mm:ss"};
};

} // namespace school
