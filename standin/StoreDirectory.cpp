/*
 * Serves the chat server's lookups and message queue from the Store: sessions, users and group
 * members are read through it, and each stored message gets one deliveries row per recipient. A
 * recipient's row starts at 0 (waiting), becomes 1 when markDelivered confirms it or 2 when
 * dropUndeliverable takes it off the queue, and undeliveredMessages pages through the 0 rows.
 * recentMessage lets a resend with the same sender and hash find the earlier copy instead of
 * storing a second one. Every call goes through the store's one lock, and writes go through
 * batch(), so they nest inside a caller's batch.
 */
#include "standin/StoreDirectory.h"

#include "standin/Store.h"

#include <algorithm>
#include <ctime>

namespace standin {

using foundation::Value;

// Only a session the store still counts as valid comes back. One that was ended, expired or never
// made gives nullopt.
std::optional<SessionRecord> StoreDirectory::session(const std::string& ssid) {
    const auto s = m_store.session(ssid);
    if (!s) return std::nullopt;
    return SessionRecord{s->uid, s->payloadKey, s->expiresAt};
}

// Only the uid and the full name (xm) are passed on to the chat layer.
std::optional<UserRecord> StoreDirectory::user(std::int64_t uid) {
    const auto u = m_store.userByUid(uid);
    if (!u) return std::nullopt;
    return UserRecord{u->uid, u->xm};
}

// Both queries run under one hold of the store's lock, so no other thread changes the group
// between them. nullopt means no such group. An existing group with no member rows gives an empty
// vector, and so does a failed member query.
std::optional<std::vector<std::int64_t>> StoreDirectory::groupMembers(std::int64_t groupId) {
    return m_store.withDatabase([&](foundation::Database&) -> std::optional<std::vector<std::int64_t>> {
        auto group = m_store.query("SELECT id FROM chatGroups WHERE id=?", {groupId});
        if (!group || group->empty()) return std::nullopt;
        auto rows = m_store.query("SELECT uid FROM groupMembers WHERE groupId=? ORDER BY uid", {groupId});
        std::vector<std::int64_t> members;
        if (rows)
            for (const auto& r : *rows)
                members.push_back(r["uid"].integerValue());
        return members;
    });
}

// Gives the new message id. The messages row and all its deliveries rows are kept or rolled back
// together.
core::Result<std::int64_t> StoreDirectory::storeMessage(const ChatMessage& m,
                                                        const std::vector<std::int64_t>& recipients) {
    std::int64_t id = 0;
    // Inside the server's batch this is a savepoint: one failing message leaves the others.
    // The new id is the connection's last inserted row (under the store's lock): a RETURNING
    // clause would buffer its one row in a table of its own for every message.
    auto done = m_store.batch([&]() -> core::Status {
        auto inserted = m_store.withDatabase([&](foundation::Database& db) -> core::Status {
            if (auto s = db.runCached(
                    "INSERT INTO messages (sender,destId,destType,msgType,content,hash,sendTime,storedAt) "
                    "VALUES (?,?,?,?,?,?,?,?)",
                    {m.senderId, m.destId, m.destType, m.msgType, m.content, m.hash, m.sendTime,
                     static_cast<std::int64_t>(std::time(nullptr))});
                !s)
                return s;
            id = db.lastInsertRowId();
            return {};
        });
        if (!inserted) return inserted;
        // OR IGNORE skips a row that breaks a constraint instead of failing the whole message.
        for (std::int64_t r : recipients)
            if (auto row = m_store.run("INSERT OR IGNORE INTO deliveries "
                                       "(messageId,recipient,delivered,destType) VALUES (?,?,0,?)",
                                       {id, r, m.destType});
                !row)
                return row;
        return {};
    });
    if (!done) return done.error();
    return id;
}

namespace {

// A resend later than this is a new message.
constexpr std::int64_t kResendWindowSeconds = 24 * 3600;
// deliveries.delivered: 0 waiting, 1 delivered, 2 never deliverable (taken off the queue).
constexpr int kUndeliverable = 2;

// Reads the column names both SELECTs below give, so each of them must keep these aliases.
ChatMessage messageFromRow(const Value& r) {
    ChatMessage m;
    m.id = r["id"].integerValue();
    m.senderId = r["sender"].integerValue();
    m.senderName = r["senderName"].stringValue();
    m.destId = r["destId"].integerValue();
    m.destType = r["destType"].intValue();
    m.msgType = r["msgType"].intValue();
    m.content = r["content"].stringValue();
    m.hash = r["hash"].stringValue();
    m.sendTime = r["sendTime"].stringValue();
    return m;
}

} // namespace

// Only copies stored within the last day count. With time() at 1,000,000, a row needs storedAt of
// at least 913,600. When the same hash was sent more than once, the newest id is the one returned.
// A failed query is treated as no earlier copy.
std::optional<ChatMessage> StoreDirectory::recentMessage(std::int64_t sender, const std::string& hash) {
    auto rows = m_store.query(
        "SELECT m.id, m.sender, u.xm AS senderName, m.destId, m.destType, m.msgType, m.content, m.hash, "
        "m.sendTime FROM messages m LEFT JOIN users u ON u.uid = m.sender "
        "WHERE m.sender=? AND m.hash=? AND m.storedAt>=? ORDER BY m.id DESC LIMIT 1",
        {sender, hash, static_cast<std::int64_t>(std::time(nullptr)) - kResendWindowSeconds});
    if (!rows || rows->empty()) return std::nullopt;
    return messageFromRow(rows->front());
}

// Gives the oldest waiting messages first, at most limit of them. destType is matched against the
// value the deliveries row copied when the message was stored.
core::Result<std::vector<ChatMessage>> StoreDirectory::undeliveredMessages(std::int64_t recipient,
                                                                           int destType, std::size_t limit) {
    std::vector<ChatMessage> out;
    auto rows = m_store.query(
        "SELECT m.id, m.sender, u.xm AS senderName, m.destId, m.destType, m.msgType, m.content, "
        "m.hash, m.sendTime FROM deliveries d JOIN messages m ON m.id = d.messageId "
        "LEFT JOIN users u ON u.uid = m.sender "
        "WHERE d.recipient=? AND d.delivered=0 AND d.destType=? ORDER BY d.messageId LIMIT ?",
        {recipient, destType, static_cast<std::int64_t>(limit)});
    if (!rows) return rows.error();
    for (const auto& r : *rows)
        out.push_back(messageFromRow(r));
    return out;
}

core::Result<std::size_t> StoreDirectory::markDelivered(std::int64_t recipient,
                                                        const std::vector<std::int64_t>& ids) {
    // One statement per slice of ids (a page is one slice); each slice's text is cached by its
    // length, so a steady pull reuses the same few prepared statements.
    constexpr std::size_t kIdsPerStatement = 256;
    std::size_t changed = 0;
    const auto done = m_store.batch([&]() -> core::Status {
        // For example, 600 ids give slices of 256, 256 and 88, which is three statements but only
        // two distinct texts. An empty list runs nothing and gives 0. Only rows still at 0 for
        // this recipient are counted, so ids already marked, dropped or belonging to someone else
        // add nothing.
        for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
            const std::size_t n = std::min(kIdsPerStatement, ids.size() - from);
            std::string sql =
                "UPDATE deliveries SET delivered=1 WHERE recipient=? AND delivered=0 AND messageId IN (?";
            for (std::size_t i = 1; i < n; ++i)
                sql += ",?";
            sql += ")";
            std::vector<Value> params;
            params.reserve(n + 1);
            params.emplace_back(recipient);
            for (std::size_t i = 0; i < n; ++i)
                params.emplace_back(ids[from + i]);
            // The rows it changed, as the connection counts them (no RETURNING table per slice).
            auto marked = m_store.withDatabase([&](foundation::Database& db) -> core::Result<std::size_t> {
                if (auto s = db.runCached(sql, params); !s) return s.error();
                return static_cast<std::size_t>(db.changes());
            });
            if (!marked) return marked.error();
            changed += *marked;
        }
        return {};
    });
    if (!done) return done.error();
    return changed;
}

// Setting the row to 2 takes it out of undeliveredMessages, which reads only 0. It also keeps a
// later markDelivered from counting it.
core::Status StoreDirectory::dropUndeliverable(std::int64_t recipient, std::int64_t id) {
    return m_store.run("UPDATE deliveries SET delivered=? WHERE messageId=? AND recipient=?",
                       {kUndeliverable, id, recipient});
}

bool StoreDirectory::expireSession(const std::string& ssid) {
    return m_store.endSession(ssid);
}

// Lets a caller group several calls into one transaction, so storeMessage and markDelivered made
// inside it become savepoints of that transaction.
core::Status StoreDirectory::batch(const std::function<core::Status()>& fn) {
    return m_store.batch(fn);
}

} // namespace standin
