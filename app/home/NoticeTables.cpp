#include "home/NoticeTables.h"

#include "common/session/CurrentUser.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "platform/foundation/Database.h"

#include <charconv>
#include <iterator>
#include <optional>

namespace school {

using foundation::Value;

namespace {

// Every text here is fixed: each is prepared once per connection (a list of notices runs
// one per row).
void runNoticeStatement(std::string_view sql, const std::vector<Value>& values) {
    if (auto db = currentUserDatabase()) (void)db->runCached(sql, values);
}

// The integer whose decimal text this is exactly (no sign but "-", no leading zero, no blank).
std::optional<std::int64_t> integerOfDigits(const std::string& text) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(n) != text)
        return std::nullopt;
    return n;
}

// Whether binding `bound` would store `kept` again. Nothing is bound as NULL. A value of the
// same type is the same when equal; a text and an integer are the same when the text is the
// integer's decimal: the number columns' affinity stores such a text as that integer, and the
// text columns' stores the integer as that text. Any other pair may be stored otherwise.
bool storedAs(const Value& bound, const Value& kept) {
    if (bound.isNil() || kept.isNull()) return bound.isNil() && kept.isNull();
    if (bound.type() == kept.type()) return bound == kept;
    if (bound.isText() && kept.isInteger()) return integerOfDigits(bound.text()) == kept.integerValue();
    if (bound.isInteger() && kept.isText()) return integerOfDigits(kept.text()) == bound.integerValue();
    return false;
}

} // namespace

void NoticeTables::inOneCommit(const std::function<void()>& writes) {
    if (auto db = currentUserDatabase())
        db->inOneCommit(writes);
    else
        writes();
}

void NoticeTables::insert(Table table, const NewMenuDO& notice) {
    if (openedAndDeleted(notice)) return;
    insertRow(table, columnsOf(notice));
}

std::vector<Value> NoticeTables::columnsOf(const NewMenuDO& notice) {
    return {
        notice.ID,      notice.category, notice.icon,     notice.deleteAfterOpen,      notice.operationType,
        notice.time,    notice.title,    notice.subTitle, archivedPayload(notice.msg), notice.relateType,
        notice.relateId};
}

void NoticeTables::insertRow(Table table, const std::vector<Value>& columns) {
    if (table == Table::NewMenu)
        runNoticeStatement("INSERT OR REPLACE INTO NewMenu "
                           "(msgid,category,icon,deleteAfterOpen,operationType,time,title,subTitle,"
                           "msg,relateType,relateId) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                           columns);
    else
        runNoticeStatement("INSERT OR REPLACE INTO NewSubMenu "
                           "(msgid,category,icon,deleteAfterOpen,operationType,time,title,subTitle,"
                           "msg,relateType,relateId) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                           columns);
}

Value NoticeTables::archivedPayload(const Value& msg) {
    if (msg.isNil()) return {};
    foundation::Data packed = DataPacker::dataPack(msg);
    if (packed.empty()) return {};
    return Value(std::move(packed));
}

void NoticeTables::insertUnreadPullMsg(const std::string& msgid, int account) {
    runNoticeStatement("INSERT OR REPLACE INTO UnreadPullMsg (msgid,account) VALUES (?,?)",
                       {Value(msgid), Value(account)});
}

void NoticeTables::deleteNotice(const Value& msgid) {
    runNoticeStatement("DELETE  FROM NewMenu WHERE msgid=?", {msgid});
    runNoticeStatement("DELETE  FROM NewSubMenu WHERE msgid=?", {msgid});
}

void NoticeTables::deleteCategoryCache(int category) {
    runNoticeStatement("DELETE FROM  NewSubMenu where category=?", {Value(std::to_string(category))});
}

std::vector<NewMenuDO> NoticeTables::select(std::string_view sql, StoredRows* stored) {
    std::vector<NewMenuDO> notices;
    if (stored) *stored = StoredRows{};
    auto db = currentUserDatabase();
    if (!db) return notices;
    auto rows = db->query(sql);
    if (!rows) return notices;
    for (Value& row : *rows) {
        Value dict = Value::object({{"id", row["msgid"].stringValue()}});
        for (const char* column : {"category", "icon", "deleteAfterOpen", "operationType", "time", "title",
                                   "subTitle", "relateType", "relateId"})
            dict.set(column, Value(row[column].stringValue()));
        const Value& archived = row["msg"];
        dict.set("msg", archived.isData() ? DataPacker::dataUnpack(archived.data()) : Value(""));
        notices.push_back(NewMenuDO::initWithDict(dict));
        if (stored && row["msgid"].isInteger()) stored->m_rows[row["msgid"].integerValue()] = std::move(row);
    }
    if (stored) {
        stored->m_db = db;
        stored->m_changes = db->totalChanges();
    }
    return notices;
}

bool NoticeTables::StoredRows::current() const {
    auto db = currentUserDatabase();
    return db && db == m_db.lock() && db->totalChanges() == m_changes;
}

bool NoticeTables::StoredRows::holds(const std::vector<Value>& columns) const {
    static constexpr const char* kColumns[] = {"msgid",         "category",   "icon",    "deleteAfterOpen",
                                               "operationType", "time",       "title",   "subTitle",
                                               "msg",           "relateType", "relateId"};
    if (columns.size() != std::size(kColumns)) return false;
    const Value& id = columns.front();
    const std::optional<std::int64_t> key = id.isInteger() ? std::optional(id.integerValue())
                                            : id.isText()  ? integerOfDigits(id.text())
                                                           : std::nullopt;
    const auto row = key ? m_rows.find(*key) : m_rows.end();
    if (row == m_rows.end()) return false;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!storedAs(columns[i], row->second[kColumns[i]])) return false;
    return true;
}

bool NoticeTables::openedAndDeleted(const NewMenuDO& notice) {
    if (notice.deleteAfterOpen.intValue() != 1) return false;
    // Opening marks a notice read (0); a notice never opened has no mark or an unread one.
    const Value& mark = Util::getCurrentUserInfo()->unread().uRdHnt[notice.ID.describe()];
    return !mark.isNothing() && mark.intValue() == 0;
}

bool NoticeTables::isUnread(const NewMenuDO& notice) {
    return Util::getCurrentUserInfo()->unread().uRdHnt[notice.ID.describe()].intValue() == 1;
}

bool NoticeTables::markRead(const Value& id) {
    auto session = Util::getCurrentUserInfo();
    const std::string key = id.describe();
    const bool changed = session->unread().uRdHnt[key].intValue() == 1;
    // Read from now on, as the read row says at the next log-in: a notice deleted once opened
    // is known as opened even when it was never marked unread.
    session->unread().uRdHnt.set(key, Value(0));
    if (changed) recountUnread();
    insertUnreadPullMsg(key, 0);
    return changed;
}

bool NoticeTables::recountUnread() {
    auto session = Util::getCurrentUserInfo();
    // An entry below zero counts as none, so the count never goes below zero.
    std::uint64_t sum = 0;
    for (const auto& [key, value] : session->unread().uRdHnt.dict())
        if (const std::int64_t n = value.integerValue(); n > 0) sum += static_cast<std::uint64_t>(n);
    session->unread().unReadPullCount = sum;
    return sum != 0;
}

} // namespace school
