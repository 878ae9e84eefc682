/*
 * Reads and writes the notices and their noticeRecipients rows through the Store, turning each
 * stored row into the one record shape by way of record(). latest() and page() see only notices
 * joined to the user's recipient rows. They order by time and then by id, so notices with equal
 * times still fall in a fixed order and an id can serve as a cursor. add() and recall() run inside
 * a Store transaction, so a failed step stores no half-made notice and withdraws nothing.
 */
#include "standin/Notices.h"

#include "platform/foundation/Json.h"
#include "standin/Store.h"

namespace standin {

using foundation::Value;

namespace {

// Shared by every SELECT so that record() always finds the same keys; the "n." prefix keeps the
// names unambiguous when noticeRecipients is joined.
constexpr const char* kColumns =
    "n.id, n.category, n.icon, n.deleteAfterOpen, n.operationType, n.time, n.title, "
    "n.subTitle, n.msg, n.relateType, n.relateId";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// A msg that fails to parse, or parses to something other than an object, is sent as an empty
// object, so clients always get an object there.
Value Notices::record(const Value& row) const {
    // The payload is kept as JSON text; the web server's address is put in as it is now.
    auto msg = foundation::json::parse(replaceAll(row["msg"].stringValue(), "${webServer}", m_webServer));
    return Value::object({{"id", row["id"].integerValue()},
                          {"category", row["category"].integerValue()},
                          {"icon", row["icon"].stringValue()},
                          {"deleteAfterOpen", row["deleteAfterOpen"].integerValue()},
                          {"operationType", row["operationType"].integerValue()},
                          {"time", row["time"].stringValue()},
                          {"title", row["title"].stringValue()},
                          {"subTitle", row["subTitle"].stringValue()},
                          {"msg", msg && msg->isDictionary() ? msg.value() : Value::object({})},
                          {"relateType", row["relateType"].stringValue()},
                          {"relateId", row["relateId"].stringValue()}});
}

// Runs one query per category and appends the results in category order. An error in any category
// returns that error instead of a partial list.
core::Result<Value> Notices::latest(std::int64_t uid, int perCategory) {
    static const std::string sql =
        std::string("SELECT ") + kColumns +
        " FROM notices n JOIN noticeRecipients r ON r.noticeId = n.id WHERE r.uid=? AND n.category=? "
        "ORDER BY n.time DESC, n.id DESC LIMIT ?";
    Value out = Value::array({});
    for (int category = 1; category <= 4; ++category) {
        auto rows = m_store.query(sql, {uid, category, perCategory});
        if (!rows) return rows.error();
        for (const auto& r : *rows)
            out.append(record(r));
    }
    return out;
}

core::Result<Value> Notices::page(std::int64_t uid, const PageRequest& q) {
    // When both cursors are set, newerThan wins.
    std::optional<std::int64_t> cursor = q.newerThan ? q.newerThan : q.olderThan;
    std::vector<Value> rows;
    if (!cursor) {
        static const std::string sql =
            std::string("SELECT ") + kColumns +
            " FROM notices n JOIN noticeRecipients r ON r.noticeId = n.id WHERE r.uid=? AND n.category=? "
            "ORDER BY n.time DESC, n.id DESC LIMIT ?";
        auto found = m_store.query(sql, {uid, q.category, q.pageSize});
        if (!found) return found.error();
        rows = std::move(*found);
    } else {
        auto at = m_store.query("SELECT n.time FROM notices n JOIN noticeRecipients r ON r.noticeId = n.id "
                                "WHERE r.uid=? AND n.id=?",
                                {uid, *cursor});
        if (!at) return at.error();
        // A cursor id that is missing, or that this user does not receive, gives an empty page
        // rather than an error.
        if (at->empty()) return Value::array({});
        const Value time = at->front()["time"];
        if (q.newerThan) {
            // The ones right after the cursor, so that a long absence leaves no gap.
            static const std::string sql =
                std::string("SELECT ") + kColumns +
                " FROM notices n JOIN noticeRecipients r ON r.noticeId = n.id WHERE r.uid=? AND n.category=? "
                "AND (n.time > ? OR (n.time = ? AND n.id > ?)) ORDER BY n.time ASC, n.id ASC LIMIT ?";
            // Reads ascending from the cursor and reverses at the next line, so the page starts
            // right after the cursor yet is newest first. Example: cursor (T,5), rows (T,6),
            // (T+1,2), (T+2,9), pageSize 2: the query picks (T,6) and (T+1,2), and the page is
            // (T+1,2), (T,6).
            auto found = m_store.query(sql, {uid, q.category, time, time, *cursor, q.pageSize});
            if (!found) return found.error();
            rows.assign(found->rbegin(), found->rend());
        } else {
            static const std::string sql =
                std::string("SELECT ") + kColumns +
                " FROM notices n JOIN noticeRecipients r ON r.noticeId = n.id WHERE r.uid=? AND n.category=? "
                "AND (n.time < ? OR (n.time = ? AND n.id < ?)) ORDER BY n.time DESC, n.id DESC LIMIT ?";
            auto found = m_store.query(sql, {uid, q.category, time, time, *cursor, q.pageSize});
            if (!found) return found.error();
            rows = std::move(*found);
        }
    }
    Value out = Value::array({});
    for (const auto& r : rows)
        out.append(record(r));
    return out;
}

core::Result<Value> Notices::add(const NewNotice& n, const std::vector<std::int64_t>& recipients) {
    // The payload is serialised before the transaction, so a payload that cannot be written leaves
    // the store untouched.
    auto msgText = foundation::json::write(n.msg);
    if (!msgText) return msgText.error();
    std::optional<Value> made;
    auto done = m_store.transaction([&](foundation::Database&) -> core::Status {
        // The category's picture, as the seeded notices of that category have it.
        auto icon =
            m_store.query("SELECT icon FROM notices WHERE category=? ORDER BY id LIMIT 1", {n.category});
        if (!icon) return icon.error();
        // The new id is one above the current largest id; an empty table gives 9001. It is
        // computed inside the same transaction as the insert.
        auto inserted = m_store.query(
            "INSERT INTO notices (id,category,icon,deleteAfterOpen,operationType,time,title,subTitle,msg,"
            "relateType,relateId) VALUES ((SELECT COALESCE(MAX(id),9000)+1 FROM "
            "notices),?,?,?,?,?,?,?,?,?,?) "
            "RETURNING id",
            {n.category, icon->empty() ? std::string() : icon->front()["icon"].stringValue(),
             n.deleteAfterOpen, n.operationType, n.time.empty() ? Store::nowText() : n.time, n.title,
             n.subTitle, *msgText, n.relateType, n.relateId});
        if (!inserted) return inserted.error();
        const std::int64_t id = inserted->front()["id"].integerValue();
        // OR IGNORE skips a recipient row that breaks a constraint of noticeRecipients instead of
        // aborting the whole notice.
        for (std::int64_t uid : recipients)
            if (auto s = m_store.run("INSERT OR IGNORE INTO noticeRecipients (noticeId,uid) VALUES (?,?)",
                                     {id, uid});
                !s)
                return s;
        // Reads the row back so the record shows the stored time and icon, including the defaults
        // filled in above.
        auto row = m_store.query(std::string("SELECT ") + kColumns + " FROM notices n WHERE n.id=?", {id});
        if (!row) return row.error();
        made = record(row->front());
        return {};
    });
    if (!done) return done.error();
    // made is set only on the path that commits, so it holds a value whenever done succeeded.
    return *made;
}

core::Result<std::vector<std::int64_t>> Notices::recall(std::int64_t noticeId,
                                                        std::optional<std::int64_t> only) {
    std::vector<std::int64_t> had;
    auto done = m_store.transaction([&](foundation::Database&) -> core::Status {
        // RETURNING yields exactly the uids whose rows were deleted. The notice row itself stays;
        // a notice nobody had gives an empty list.
        auto rows =
            only ? m_store.query("DELETE FROM noticeRecipients WHERE noticeId=? AND uid=? RETURNING uid",
                                 {noticeId, *only})
                 : m_store.query("DELETE FROM noticeRecipients WHERE noticeId=? RETURNING uid", {noticeId});
        if (!rows) return rows.error();
        for (const auto& r : *rows)
            had.push_back(r["uid"].integerValue());
        return {};
    });
    if (!done) return done.error();
    std::sort(had.begin(), had.end());
    return had;
}

} // namespace standin
