#include "home/NoticeTables.h"

#include "common/session/CurrentUser.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "platform/foundation/Database.h"

namespace school {

using foundation::Value;

namespace {

// Every text here is fixed: each is prepared once per connection (a list of notices runs
// one per row).
void runNoticeStatement(std::string_view sql, const std::vector<Value>& values) {
    if (auto db = currentUserDatabase()) (void)db->runCached(sql, values);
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
    insertRow(table, {notice.ID, notice.category, notice.icon, notice.deleteAfterOpen, notice.operationType,
                      notice.time, notice.title, notice.subTitle, archivedPayload(notice.msg),
                      notice.relateType, notice.relateId});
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

std::vector<NewMenuDO> NoticeTables::select(std::string_view sql) {
    std::vector<NewMenuDO> notices;
    auto db = currentUserDatabase();
    if (!db) return notices;
    auto rows = db->query(sql);
    if (!rows) return notices;
    for (const Value& row : *rows) {
        Value dict = Value::object({{"id", row["msgid"].stringValue()}});
        for (const char* column : {"category", "icon", "deleteAfterOpen", "operationType", "time", "title",
                                   "subTitle", "relateType", "relateId"})
            dict.set(column, Value(row[column].stringValue()));
        const Value& archived = row["msg"];
        dict.set("msg", archived.isData() ? DataPacker::dataUnpack(archived.data()) : Value(""));
        notices.push_back(NewMenuDO::initWithDict(dict));
    }
    return notices;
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
