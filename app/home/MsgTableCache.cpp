/*
 * Answers "newest send time of this conversation" from memory where it can, and drops what it
 * keeps whenever the database may have changed behind it. Each kept answer belongs to one
 * connection, user, change count and default time zone; sync() compares all four and clears on any
 * difference. A caller reports its own Msg rows through stored() and other writes through
 * wroteBeside(); both re-stamp the change count so those writes are not mistaken for foreign ones.
 * committed() must follow the commit, or the next sync treats the rows as rolled back.
 */
#include "home/MsgTableCache.h"

#include "common/storage/MessageStore.h"
#include "platform/foundation/Database.h"

#include <charconv>

namespace school {

using foundation::Value;

namespace {

// The integer an INTEGER column holds for a bound value that is one for certain: a number,
// or a text SQLite turns into that number unchanged. Anything else (null, "007", "abc")
// might compare otherwise.
std::optional<std::int64_t> storedInteger(const Value& v) {
    // Text counts only if it parses whole and prints back unchanged: "42" gives 42, "007" parses
    // to 7 but prints "7", and "+5" or " 5" fail.
    if (v.type() == Value::Type::Integer || v.type() == Value::Type::Bool) return v.integerValue();
    if (!v.isText()) return std::nullopt;
    const std::string& text = v.text();
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || std::to_string(n) != text)
        return std::nullopt;
    return n;
}

} // namespace

void MsgTableCache::sync(const std::shared_ptr<foundation::Database>& db, std::int64_t me) {
    std::string zone = foundation::defaultTimeZone();
    // Reported rows written inside a transaction that is now closed without committed() may have
    // been undone, so the kept answers cannot be trusted.
    const bool rolledBack = m_uncommitted && !db->inTransaction();
    // A write nobody reported (for example, one more insert from a chat window) raises
    // totalChanges above the stamp and forces a clear.
    if (!rolledBack && m_db.lock() == db && m_me == me && m_changes == db->totalChanges() && m_zone == zone)
        return;
    clear();
    m_db = db;
    m_me = me;
    m_zone = std::move(zone);
    restamp(*db);
}

void MsgTableCache::restamp(const foundation::Database& db) {
    m_changes = db.totalChanges();
    if (db.inTransaction()) m_uncommitted = true;
}

void MsgTableCache::wroteBeside(const std::shared_ptr<foundation::Database>& db) {
    // Writes on another connection are not adopted; the stamp stays old, so the next sync clears.
    if (m_db.lock() == db) restamp(*db);
}

void MsgTableCache::committed() {
    m_uncommitted = false;
}

void MsgTableCache::clear() {
    m_db.reset();
    m_changes = -1;
    m_uncommitted = false;
    m_latest.clear();
}

std::optional<foundation::Date> MsgTableCache::latestSendDate(const std::shared_ptr<foundation::Database>& db,
                                                              std::int64_t me, int destType,
                                                              std::int64_t conversation) {
    // Other destination types never reach the cache or the database.
    if (destType != kFriends && destType != kGroups) return std::nullopt;
    sync(db, me);
    const Conversation key{destType, conversation};
    if (auto it = m_latest.find(key); it != m_latest.end())
        return it->second ? it->second->date : std::nullopt;

    const auto found = MessageStore(db).latestSendTime(me, conversation, destType);
    // A failed query keeps nothing, so the next call asks again.
    if (!found) return std::nullopt;
    if (!*found) {
        m_latest.emplace(key, std::nullopt);
        return std::nullopt;
    }
    const Value& latest = **found;
    auto date = m_sendTimes.parse(latest.stringValue());
    // Only a text is compared here as max() compares it: bytes, then length.
    if (latest.isText()) m_latest.emplace(key, Latest{latest.text(), date});
    return date;
}

void MsgTableCache::stored(const std::shared_ptr<foundation::Database>& db, const Value& uid,
                           const Value& destId, int destType, const Value& sendTime,
                           std::optional<foundation::Date> sentDate) {
    // A row on an unsynced connection is not stamped, so the next sync notices it and clears.
    if (m_db.lock() != db) return;

    // The conversations whose query the row now answers.
    const auto from = storedInteger(uid);
    const auto to = storedInteger(destId);
    // Without certain integer ids or a text time, the conversations this row answers cannot be
    // known, so all are dropped.
    if (!from || !to || !sendTime.isText()) {
        m_latest.clear();
    } else {
        const auto raise = [&](Conversation key) {
            auto it = m_latest.find(key);
            // A conversation not yet read stays unread; its first question queries the database.
            if (it == m_latest.end()) return;
            if (!it->second || it->second->text < sendTime.text())
                it->second = Latest{sendTime.text(), sentDate};
        };
        // A friends row belongs to the other party's conversation in either direction; a row where
        // neither side is `me` raises none.
        if (destType == kFriends) {
            if (*from == m_me) raise({kFriends, *to});
            if (*to == m_me) raise({kFriends, *from});
        } else if (destType == kGroups) {
            raise({kGroups, *to});
        }
    }
    // Without this, the pull's own insert would look foreign and clear everything at the next
    // sync.
    restamp(*db);
}

} // namespace school
