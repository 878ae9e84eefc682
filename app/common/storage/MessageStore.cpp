#include "common/storage/MessageStore.h"

#include "common/session/CurrentUser.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"

#include <limits>
#include <ostream>

namespace school {

using foundation::Value;

namespace {

constexpr std::int64_t kMessageStorePerson = 0;
constexpr std::int64_t kMessageStoreGroup = 1;

std::vector<Value> rowsOrNone(core::Result<std::vector<Value>> rows) {
    if (!rows) return {};
    return std::move(rows).value();
}

} // namespace

std::string_view storedText(SendState state) {
    switch (state) {
    case SendState::Sending:
        return "0";
    case SendState::Sent:
        return "1";
    case SendState::Failed:
        return "2";
    }
    return "2";
}

std::optional<SendState> sendStateOf(std::string_view stored) {
    if (stored == "0") return SendState::Sending;
    if (stored == "1") return SendState::Sent;
    if (stored == "2") return SendState::Failed;
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, SendState state) {
    return out << storedText(state);
}

MessageStore::MessageStore(std::shared_ptr<foundation::Database> db) : m_db(std::move(db)) {
    if (m_db && !m_db->isOpen()) m_db.reset();
}

MessageStore MessageStore::current() {
    return MessageStore(currentUserDatabase());
}

// --- Msg and UID

core::Status MessageStore::insert(const MessageRow& row) {
    if (!m_db) return core::makeError("no database");
    if (auto s = m_db->runCached(
            "INSERT OR REPLACE INTO Msg "
            "(msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,sendTime,hash,with) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            {row.msgid, row.uid, row.xm, row.content, row.msgType, row.destId, row.destType, row.showTime,
             Value(std::string(storedText(row.state))), row.sendTime, row.hash ? Value(*row.hash) : Value(),
             row.with});
        !s)
        return s;
    return m_db->runCached("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)",
                           {row.with, row.destType});
}

bool MessageStore::contains(const Value& msgid) {
    if (!m_db) return false;
    auto rows = m_db->queryCached("SELECT COUNT (*) AS count FROM Msg WHERE msgid=?", {msgid});
    return rows && !rows->empty() && rows->front()["count"].integerValue() != 0;
}

std::optional<std::string> MessageStore::newestMsgid(std::optional<std::int64_t> uid) {
    if (!m_db) return std::nullopt;
    auto rows =
        uid ? m_db->query("SELECT msgid FROM Msg WHERE uid=? ORDER BY msgid DESC LIMIT 1", {Value(*uid)})
            : m_db->query("SELECT msgid FROM Msg ORDER BY msgid DESC LIMIT 1");
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front()["msgid"].stringValue();
}

std::int64_t MessageStore::lowestMsgid() {
    if (!m_db) return 0;
    auto rows = m_db->query("SELECT min(msgid) AS lowest FROM Msg");
    if (!rows || rows->empty()) return 0;
    return rows->front()["lowest"].integerValue();
}

core::Result<std::optional<Value>> MessageStore::latestSendTime(std::int64_t me, std::int64_t dest,
                                                                std::int64_t destType,
                                                                std::optional<SendState> state) {
    if (!m_db) return core::makeError("no database");
    if (destType != kMessageStorePerson && destType != kMessageStoreGroup) return std::optional<Value>();
    // The conversation's key makes it a walk of MsgByConversation (with, sendTime) from its
    // newest row back to the first that matches (the newest, but for an own message still
    // waiting when only sent ones count): both directions joined by OR could use no index and
    // read every row.
    std::string sql =
        destType == kMessageStorePerson
            ? "SELECT max(sendTime) AS latest FROM Msg WHERE with=? AND destType=? AND "
              "((uid=? AND destId=?) OR (destId=? AND uid=?))"
            : "SELECT max(sendTime) AS latest FROM Msg WHERE with=? AND destType=? AND destId=?";
    std::vector<Value> values =
        destType == kMessageStorePerson
            ? std::vector<Value>{Value(dest), Value(destType), Value(me), Value(dest), Value(me), Value(dest)}
            : std::vector<Value>{Value(dest), Value(destType), Value(dest)};
    if (state) {
        sql += " AND isSuccess=?";
        values.emplace_back(std::string(storedText(*state)));
    }
    auto rows = m_db->queryCached(sql, values);
    if (!rows) return rows.error();
    if (rows->empty() || rows->front()["latest"].isNil()) return std::optional<Value>();
    return std::optional<Value>(rows->front()["latest"]);
}

std::vector<ConversationMessage> MessageStore::conversation(std::int64_t me, std::int64_t dest,
                                                            std::int64_t destType) {
    std::vector<ConversationMessage> messages;
    if (!m_db || (destType != kMessageStorePerson && destType != kMessageStoreGroup)) return messages;
    // "with" is the conversation's key on every row of it: the seek in MsgByConversation
    // (with, sendTime, rowid) hands the rows over in their order, with no sort of the whole
    // history. Messages of one second keep the order they were stored in.
    constexpr const char* kColumns =
        "SELECT msgid, uid, xm, content, msgType, showTime, isSuccess, sendTime, hash FROM Msg ";
    auto stmt = destType == kMessageStorePerson
                    ? m_db->prepare(std::string(kColumns) +
                                    "WHERE with=? AND destType=? AND ((uid=? AND destId=?) OR (destId=? AND "
                                    "uid=?)) ORDER BY sendTime, rowid")
                    : m_db->prepare(std::string(kColumns) +
                                    "WHERE with=? AND destType=? AND destId=? ORDER BY sendTime, rowid");
    if (!stmt) return messages;
    if (destType == kMessageStorePerson)
        stmt->bindAll({Value(dest), Value(destType), Value(me), Value(dest), Value(me), Value(dest)});
    else
        stmt->bindAll({Value(dest), Value(destType), Value(dest)});
    while (stmt->step())
        messages.push_back({stmt->text(0), stmt->text(1), stmt->text(2), stmt->text(3), stmt->text(4),
                            stmt->text(5), stmt->text(6), stmt->text(7), stmt->text(8)});
    if (!stmt->status()) return {};
    return messages;
}

std::vector<ConversationHead> MessageStore::latestOfEachConversation() {
    std::vector<ConversationHead> heads;
    if (!m_db) return heads;
    // The newest message of each conversation is the one with max(sendTime); of messages
    // stored in the same second the one stored last, max(rowid) (send times are
    // "yyyy-MM-dd HH:mm:ss", so text order is time order). Each max is one seek in
    // MsgByConversation (with, sendTime, rowid) per listed conversation: the list costs the
    // number of conversations, not of messages. Its columns are read where they lie.
    auto stmt =
        m_db->prepare("SELECT Msg.content, Msg.sendTime, Msg.with, Msg.destType, Msg.msgType, Msg.destId, "
                      "Msg.isSuccess FROM UID JOIN Msg ON Msg.rowid=(SELECT max(tie.rowid) FROM Msg tie "
                      "WHERE tie.with=UID.uid AND tie.sendTime=(SELECT max(newest.sendTime) FROM Msg newest "
                      "WHERE newest.with=UID.uid)) ORDER BY Msg.sendTime DESC, Msg.rowid DESC");
    if (!stmt) return heads;
    while (stmt->step())
        heads.push_back({stmt->value(0), stmt->value(1), stmt->value(2), stmt->value(3), stmt->value(4),
                         stmt->value(5), stmt->value(6)});
    if (!stmt->status()) return {};
    return heads;
}

bool MessageStore::holdsDestId(std::int64_t destId) {
    if (!m_db) return false;
    // The number itself is one seek in MsgByDestination (destId, destType). What else reads as
    // it lies in ranges of that index the app's rows never fill: NULL (0), a real between the
    // neighbours, a text (its leading digits) or a blob (0), all after the numbers.
    auto exact =
        m_db->queryCached("SELECT EXISTS (SELECT 1 FROM Msg WHERE destId=?) AS held", {Value(destId)});
    if (!exact || exact->empty()) return false;
    if (exact->front()["held"].integerValue() != 0) return true;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    for (const Value& row : rowsOrNone(
             m_db->queryCached("SELECT destId FROM Msg WHERE destId IS NULL OR (destId>? AND destId<?) OR "
                               "destId>=?",
                               {Value(destId == lowest ? destId : destId - 1),
                                Value(destId == highest ? destId : destId + 1), Value("")})))
        if (row["destId"].integerValue() == destId) return true;
    return false;
}

void MessageStore::markSent(const std::string& temporaryId, const std::string& hash, const Value& msgid,
                            const std::string& content, const std::string& sendTime) {
    if (!m_db) return;
    core::Log::failed(
        m_db->run("UPDATE Msg SET msgid=?, content=?, sendTime=?, isSuccess=? WHERE msgid=? AND hash=?",
                  {msgid, Value(content), Value(sendTime), Value(std::string(storedText(SendState::Sent))),
                   Value(foundation::integerValueOfText(temporaryId)), Value(hash)}));
}

void MessageStore::restamp(const std::string& msgid, const std::string& sendTime,
                           const std::string& showTime) {
    if (!m_db) return;
    core::Log::failed(
        m_db->run("UPDATE Msg SET sendTime=?, showTime=? WHERE msgid=?",
                  {Value(sendTime), Value(showTime), Value(foundation::integerValueOfText(msgid))}));
}

void MessageStore::deleteConversation(std::int64_t with, std::int64_t destType) {
    if (!m_db) return;
    // Only this conversation: a group and a person may share a number.
    core::Log::failed(
        m_db->run("DELETE FROM UID WHERE uid=? AND destType=?", {Value(with), Value(destType)}));
    core::Log::failed(
        m_db->run("DELETE FROM Msg WHERE with=? AND destType=?", {Value(with), Value(destType)}));
}

void MessageStore::removeFromList(const std::string& with) {
    if (!m_db) return;
    (void)m_db->run("DELETE FROM UID WHERE uid=?", {Value(with)});
}

void MessageStore::deleteGroupsExcept(const std::vector<Value>& kept) {
    // An empty NOT IN list would match every group message.
    if (kept.empty()) return;
    deleteGroupRows("destId NOT IN(" + foundation::Database::placeholders(kept.size()) + ")", kept);
}

void MessageStore::deleteGroupMessages() {
    deleteGroupRows("1", {});
}

void MessageStore::deleteGroupRows(const std::string& goes, const std::vector<Value>& values) {
    if (!m_db) return;
    // A DELETE by destType read every row of the history at each answer of the group list.
    // Instead: one pass over the distinct destinations in MsgByDestination (destId, destType),
    // NULL first, a seek each; whether a destination's group rows go is asked of its first one
    // (its rows share the value), and only then are they deleted.
    auto first = m_db->prepare("SELECT destId FROM Msg WHERE destId IS NOT NULL ORDER BY destId LIMIT 1");
    auto next = m_db->prepare("SELECT destId FROM Msg WHERE destId>? ORDER BY destId LIMIT 1");
    auto asked = m_db->prepare("SELECT " + goes + " FROM Msg WHERE destId IS ? AND destType=? LIMIT 1");
    auto remove = m_db->prepare("DELETE FROM Msg WHERE destId IS ? AND destType=?");
    if (!first || !next || !asked || !remove) return;
    std::vector<Value> question = values;
    question.insert(question.end(), {Value(), Value(kMessageStoreGroup)});
    for (std::optional<Value> destination = Value(); destination;) {
        question[values.size()] = *destination;
        asked->reset();
        asked->bindAll(question);
        const bool doomed = asked->step() && !asked->isNull(0) && asked->integer(0) != 0;
        asked->reset();
        if (doomed) {
            remove->reset();
            remove->bindAll({*destination, Value(kMessageStoreGroup)});
            (void)remove->step();
            if (!remove->status()) return;
        }
        foundation::Statement& seek = destination->isNil() ? *first : *next;
        seek.reset();
        if (!destination->isNil()) seek.bind(1, *destination);
        destination = seek.step() ? std::optional<Value>(seek.value(0)) : std::nullopt;
        seek.reset();
    }
}

// --- UnreadMsg

core::Status MessageStore::writeUnread(const Value& conversation, const Value& count) {
    if (!m_db) return core::makeError("no database");
    return m_db->runCached("INSERT OR REPLACE INTO UnreadMsg (uid,account) VALUES (?,?)",
                           {conversation, count});
}

std::vector<Value> MessageStore::unreadRows() {
    if (!m_db) return {};
    // A first log-in asks before the tables exist: no table, no rows.
    return rowsOrNone(m_db->query("SELECT uid, account FROM UnreadMsg"));
}

} // namespace school
