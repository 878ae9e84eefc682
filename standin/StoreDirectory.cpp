#include "standin/StoreDirectory.h"

#include "standin/Store.h"

namespace standin {

using foundation::Value;

std::optional<std::int64_t> StoreDirectory::userForSession(const std::string& ssid) {
    return m_store.sessionUser(ssid);
}

std::optional<UserRecord> StoreDirectory::user(std::int64_t uid) {
    const auto u = m_store.userByUid(uid);
    if (!u) return std::nullopt;
    return UserRecord{u->uid, u->xm, u->passwordMd5};
}

std::optional<std::vector<std::int64_t>> StoreDirectory::groupMembers(std::int64_t groupId) {
    return m_store.withDatabase([groupId](Database& db) -> std::optional<std::vector<std::int64_t>> {
        auto group = db.query("SELECT id FROM chatGroups WHERE id=?", {static_cast<long long>(groupId)});
        if (!group || group->empty()) return std::nullopt;
        auto rows = db.query("SELECT uid FROM groupMembers WHERE groupId=? ORDER BY uid",
                             {static_cast<long long>(groupId)});
        std::vector<std::int64_t> members;
        if (rows)
            for (const auto& r : *rows)
                members.push_back(r["uid"].integerValue());
        return members;
    });
}

core::Result<std::int64_t> StoreDirectory::storeMessage(const ChatMessage& m,
                                                        const std::vector<std::int64_t>& recipients) {
    std::int64_t id = 0;
    auto done = m_store.transaction([&](Database& db) -> core::Status {
        auto inserted = db.run("INSERT INTO messages (sender,destId,destType,msgType,content,hash,sendTime) "
                               "VALUES (?,?,?,?,?,?,?)",
                               {static_cast<long long>(m.senderId), static_cast<long long>(m.destId),
                                m.destType, m.msgType, m.content, m.hash, m.sendTime});
        if (!inserted) return inserted.error();
        id = *inserted;
        for (std::int64_t r : recipients) {
            auto row =
                db.run("INSERT OR IGNORE INTO deliveries (messageId,recipient,delivered) VALUES (?,?,0)",
                       {static_cast<long long>(id), static_cast<long long>(r)});
            if (!row) return row.error();
        }
        return {};
    });
    if (!done) return done.error();
    return id;
}

std::vector<ChatMessage> StoreDirectory::undeliveredMessages(std::int64_t recipient, int destType,
                                                             std::size_t limit) {
    return m_store.withDatabase([&](Database& db) {
        std::vector<ChatMessage> out;
        auto rows =
            db.query("SELECT m.id, m.sender, u.xm AS senderName, m.destId, m.destType, m.msgType, m.content, "
                     "m.hash, m.sendTime FROM deliveries d JOIN messages m ON m.id = d.messageId "
                     "LEFT JOIN users u ON u.uid = m.sender "
                     "WHERE d.recipient=? AND d.delivered=0 AND m.destType=? ORDER BY m.id LIMIT ?",
                     {static_cast<long long>(recipient), destType, static_cast<long long>(limit)});
        if (!rows) return out;
        for (const auto& r : *rows) {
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
            out.push_back(std::move(m));
        }
        return out;
    });
}

std::size_t StoreDirectory::markDelivered(std::int64_t recipient, const std::vector<std::int64_t>& ids) {
    std::size_t changed = 0;
    const auto done = m_store.transaction([&](Database& db) -> core::Status {
        for (std::int64_t id : ids) {
            auto done =
                db.run("UPDATE deliveries SET delivered=1 WHERE messageId=? AND recipient=? AND delivered=0",
                       {static_cast<long long>(id), static_cast<long long>(recipient)});
            if (!done) return done.error();
            changed += static_cast<std::size_t>(db.changes());
        }
        return {};
    });
    return done ? changed : 0;
}

bool StoreDirectory::expireSession(const std::string& ssid) {
    return m_store.endSession(ssid);
}

} // namespace standin
