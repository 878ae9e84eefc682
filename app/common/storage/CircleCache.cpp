/*
 * Implements the circle cache over a shared per-user database. Every write goes through run(),
 * which does nothing without an open database and only logs a failed statement; every read goes
 * through query(), which gives no rows for no database or a failed query. Post file lists and
 * praiser lists are packed into keyed archives by archived() on the way in and unpacked on the way
 * out. Rows come back as dictionaries of texts built by postDictionary() and putText(). Callers
 * that write several tables at once can wrap the calls in batch() so they reach disk together.
 */
#include "common/storage/CircleCache.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"

namespace school {

using foundation::Value;

namespace {

// Lists are stored as keyed archives; anything else stores NULL rather than an empty blob
// that reads back as no archive.
Value archived(const Value& list) {
    // Only a list is archived: a nil, a dictionary or a text binds NULL. An empty list is still a
    // list and stores an archive.
    if (!list.isArray()) return Value();
    return Value(DataPacker::dataPack(list));
}

// A column as text; a NULL column gives the fallback (nothing leaves the key out).
void putText(Value& dict, const char* key, const Value& column, const Value& fallback = Value()) {
    // A non-NULL column of any type is stored as its text, so an integer postId 42 reads back as
    // "42"; only a NULL column falls back.
    const Value text = column.isNil() ? fallback : Value(column.stringValue());
    if (!text.isNothing()) dict.set(key, text);
}

// The feed flag adds coverImg and isSuccess, the two columns Blog has and personalBlog lacks
// (compare insertBlogRow with insertPersonalBlogRow).
Value postDictionary(const Value& row, bool feed) {
    Value dict = Value::object({});
    putText(dict, "postId", row["postId"]);
    putText(dict, "uid", row["uid"]);
    putText(dict, "content", row["content"], "");
    putText(dict, "icon", row["icon"]);
    if (feed) putText(dict, "coverImg", row["coverImg"], "");
    putText(dict, "sendTime", row["sendTime"]);
    putText(dict, "range", row["range"]);
    putText(dict, "nick", row["nick"], "");
    putText(dict, "xm", row["xm"]);
    if (feed) putText(dict, "isSuccess", row["isSuccess"], "");
    // Only a BLOB gives "files": a NULL column, or bytes that do not unpack, leave the key out.
    if (row["files"].isData()) {
        Value files = DataPacker::dataUnpack(row["files"].data());
        if (!files.isNothing()) dict.set("files", std::move(files));
    }
    return dict;
}

// The praisers a row's list holds, each with the row's post id and praise count.
void appendPraisers(const Value& row, std::vector<Value>& praisers) {
    // A NULL praise list (never praised, or a non-list given to setPraise) adds nothing.
    if (!row["list"].isData()) return;
    const std::string postId = row["postId"].stringValue();
    const std::string rateCnt = row["rateCnt"].stringValue();
    const Value list = DataPacker::dataUnpack(row["list"].data());
    // Each praiser repeats the row's postId and rateCnt, so three praisers of one post give three
    // entries with the same two values.
    for (const Value& entry : list.items())
        praisers.push_back(Value::object({{"postId", postId},
                                          {"rateCnt", rateCnt},
                                          {"nick", entry["nick"].stringValue()},
                                          {"uid", entry["uid"].stringValue()},
                                          {"xm", entry["xm"].stringValue()}}));
}

} // namespace

CircleCache CircleCache::current() {
    return CircleCache(Util::getCurrentUserInfo()->db);
}

void CircleCache::run(const char* sql, const std::vector<Value>& values) {
    // Failures are logged only; callers get no status and cannot tell a failed write from a done
    // one.
    if (!m_db || !m_db->isOpen()) return;
    core::Log::failed(m_db->runCached(sql, values));
}

std::vector<Value> CircleCache::query(const char* sql, const std::vector<Value>& values) {
    if (!m_db || !m_db->isOpen()) return {};
    auto rows = m_db->queryCached(sql, values);
    // A failed query is logged and then reads as no rows, exactly like a closed database.
    if (core::Log::failed(rows ? core::Status() : core::Status(rows.error()))) return {};
    return std::move(rows).value();
}

// Without a database fn still runs, and its writes then do nothing through run().
void CircleCache::batch(const std::function<void()>& fn) {
    if (m_db)
        m_db->inOneCommit(fn);
    else
        fn();
}

// The item's "topIcon" is stored as the coverImg column, and isSuccess is always "1". The upsert's
// SET list leaves rateCnt and list untouched on an existing row.
void CircleCache::storeFeedPost(const Value& item) {
    // A post the feed brings again keeps its praise columns: replacing the row would lose them
    // until the next praise answer, and for good when that answer fails.
    run("INSERT INTO Blog (postId,uid,xm,nick,icon,coverImg,range,content,files,isSuccess,sendTime) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(postId) DO UPDATE SET uid=excluded.uid,xm=excluded.xm,"
        "nick=excluded.nick,icon=excluded.icon,coverImg=excluded.coverImg,range=excluded.range,"
        "content=excluded.content,files=excluded.files,isSuccess=excluded.isSuccess,sendTime=excluded."
        "sendTime",
        {item["postId"], item["uid"], item["xm"], item["nick"], item["icon"], item["topIcon"], item["range"],
         item["content"], archived(item["files"]), "1", item["sendTime"]});
    // Only the rows that differ: a page of a poster's posts would otherwise rewrite all the
    // poster's others once per post.
    run("update Blog set nick=?, icon=?,coverImg=? WHERE uid =? AND (nick IS NOT ? OR icon IS NOT ? OR "
        "coverImg IS NOT ?)",
        {item["nick"], item["icon"], item["topIcon"], item["uid"], item["nick"], item["icon"],
         item["topIcon"]});
    // The poster's cover goes into coverImageBlog on every stored feed post, so the last item
    // stored sets what coverImage() returns.
    run("INSERT OR REPLACE INTO coverImageBlog (uid,coverImg) VALUES (?,?)", {item["uid"], item["topIcon"]});
}

void CircleCache::storePersonPost(const Value& item) {
    // Both person-page columns and the cover come from the item; personalBlog keeps no praise or
    // send state, so a replace loses nothing.
    insertPersonalBlogRow(item["postId"], item["uid"], item["xm"], item["nick"], item["icon"], item["range"],
                          item["content"], archived(item["files"]), item["sendTime"]);
    run("INSERT OR REPLACE INTO coverImageBlog (uid,coverImg) VALUES (?,?)", {item["uid"], item["topIcon"]});
}

void CircleCache::insertBlogRow(const Value& postId, const Value& uid, const Value& xm, const Value& nick,
                                const Value& icon, const Value& coverImg, const Value& range,
                                const Value& content, const Value& files, const Value& isSuccess,
                                const Value& sendTime) {
    // A plain replace: an existing row of the same postId loses its rateCnt and list, unlike
    // storeFeedPost.
    run("INSERT OR REPLACE INTO Blog "
        "(postId,uid,xm,nick,icon,coverImg,range,content,files,isSuccess,sendTime) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        {postId, uid, xm, nick, icon, coverImg, range, content, files, isSuccess, sendTime});
}

void CircleCache::insertPersonalBlogRow(const Value& postId, const Value& uid, const Value& xm,
                                        const Value& nick, const Value& icon, const Value& range,
                                        const Value& content, const Value& files, const Value& sendTime) {
    run("INSERT OR REPLACE INTO personalBlog (postId,uid,xm,nick,icon,range,content,files,sendTime) "
        "VALUES (?,?,?,?,?,?,?,?,?)",
        {postId, uid, xm, nick, icon, range, content, files, sendTime});
}

void CircleCache::setPraise(const Value& postId, const Value& rateCnt, const Value& praisers) {
    // Only Blog rows are touched; a postId only in personalBlog changes nothing.
    run("update Blog set rateCnt=?,list=? WHERE postId=?", {rateCnt, archived(praisers), postId});
}

void CircleCache::deletePost(const Value& postId) {
    // Two separate statements: unless the caller wraps them in batch(), a failure can leave the
    // post in one table.
    run("DELETE FROM  Blog WHERE postId=?", {postId});
    run("DELETE FROM  personalBlog WHERE postId=?", {postId});
}

bool CircleCache::hasFeedPost(const std::string& postId) {
    // Asks Blog only; a post cached only from a person's page reads as absent.
    return !query("SELECT postId FROM Blog WHERE postId=?", {postId}).empty();
}

void CircleCache::markPublished(const std::string& temporaryId, const std::string& postId,
                                const std::string& sendTime, const Value& files) {
    // The row is found by its temporary id and takes the server's id in place; a non-list files
    // value stores NULL.
    run("update Blog set postId=?, sendTime=?,isSuccess=?,files=? WHERE postId =?",
        {postId, sendTime, "1", archived(files), temporaryId});
}

void CircleCache::setSendState(const std::string& postId, const std::string& isSuccess) {
    run("update Blog set isSuccess=? WHERE postId =?", {isSuccess, postId});
}

void CircleCache::setSendTime(const std::string& postId, const std::string& sendTime) {
    run("update Blog set sendTime=? WHERE postId =?", {sendTime, postId});
}

void CircleCache::setOwnCover(const Value& uid, const std::string& coverImg) {
    // Unlike storeFeedPost, every Blog row of the uid is rewritten. UPDATE inserts no row, so a
    // uid never seen in coverImageBlog stays unseen for cachedCoverImage().
    run("update Blog set coverImg=? WHERE uid=?", {coverImg, uid});
    run("update coverImageBlog set coverImg=? WHERE uid =?", {coverImg, uid});
}

void CircleCache::setOwnNick(const Value& uid, const std::string& nick) {
    run("update Blog set nick=? WHERE uid=?", {nick, uid});
    // Comments carry the nickname too, so both tables change; the full name and icon are only on
    // Blog rows.
    run("update PingLunList set nick=? WHERE uid=?", {nick, uid});
}

void CircleCache::setOwnFullName(const Value& uid, const std::string& xm) {
    run("update Blog set xm=? WHERE uid=?", {xm, uid});
}

void CircleCache::setOwnIcon(const Value& uid, const std::string& icon) {
    run("update Blog set icon=? WHERE uid=?", {icon, uid});
}

void CircleCache::insertComment(const Value& postId, const Value& pinglunId, const Value& uid,
                                const Value& xm, const Value& nick, const Value& content,
                                const Value& sendTime) {
    // Which existing rows a replace removes depends on the table's unique keys, not on this
    // statement.
    run("INSERT OR REPLACE INTO PingLunList (postId,pinglunId,uid,xm,nick,content,sendTime) "
        "VALUES (?,?,?,?,?,?,?)",
        {postId, pinglunId, uid, xm, nick, content, sendTime});
}

void CircleCache::storeComment(const Value& postId, const Value& comment) {
    // The comment's "id" is stored as pinglunId, which comments() hands back as "idNum".
    insertComment(postId, comment["id"], comment["uid"], comment["xm"], comment["nick"], comment["content"],
                  comment["sendTime"]);
}

// Posts come newest first by the date and then the time of day of "sendTime"; a time that is
// no date reads NULL in both and so comes last.
std::vector<Value> CircleCache::feedPosts() {
    std::vector<Value> posts;
    // DATE() and time() of a text that is no date are NULL, and descending order puts NULL last.
    for (const Value& row : query("SELECT * FROM Blog ORDER BY DATE(sendTime) DESC, time(sendTime) DESC"))
        posts.push_back(postDictionary(row, true));
    return posts;
}

// personalBlog is filtered by uid, so pages of other people do not mix in.
std::vector<Value> CircleCache::personPosts(const std::string& uid) {
    std::vector<Value> posts;
    for (const Value& row :
         query("SELECT * FROM personalBlog WHERE uid = ? ORDER BY DATE(sendTime) DESC, time(sendTime) DESC",
               {uid}))
        posts.push_back(postDictionary(row, false));
    return posts;
}

std::optional<Value> CircleCache::feedPost(const std::string& postId) {
    const auto rows = query("SELECT * FROM Blog WHERE postId=?", {postId});
    if (rows.empty()) return std::nullopt;
    // Only the first row is used; postId is the Blog upsert's conflict key, so there is at most
    // one.
    return postDictionary(rows.front(), true);
}

std::vector<Value> CircleCache::feedPraisers() {
    std::vector<Value> praisers;
    for (const Value& row :
         query("SELECT postId,rateCnt,list FROM Blog ORDER BY DATE(sendTime) DESC, time(sendTime) DESC"))
        appendPraisers(row, praisers);
    return praisers;
}

std::vector<Value> CircleCache::praisersOf(const std::string& postId) {
    std::vector<Value> praisers;
    for (const Value& row : query("SELECT postId,rateCnt,list FROM Blog WHERE postId=?", {postId}))
        appendPraisers(row, praisers);
    return praisers;
}

std::vector<Value> CircleCache::comments(const std::string& postId) {
    // Ties the constant to the literal LIMIT in the statement below: changing one alone fails to
    // compile.
    static_assert(kCommentsPerPost == 100, "the statement's limit");
    std::vector<Value> comments;
    for (const Value& row :
         query("SELECT * FROM PingLunList where postId=? ORDER BY sendTime DESC LIMIT 100", {postId})) {
        Value comment = Value::object({{"postId", postId}});
        // Content has no fallback, so a NULL content leaves the key out while the other keys
        // default to "".
        putText(comment, "content", row["content"]);
        putText(comment, "idNum", row["pinglunId"], "");
        putText(comment, "nick", row["nick"], "");
        putText(comment, "sendTime", row["sendTime"], "");
        putText(comment, "uid", row["uid"], "");
        putText(comment, "xm", row["xm"], "");
        comments.push_back(std::move(comment));
    }
    return comments;
}

std::string CircleCache::coverImage(const std::string& uid) {
    const auto rows = query("SELECT coverImg FROM coverImageBlog WHERE uid = ?", {uid});
    // A person with no row gives ""; otherwise the column's text as stringValue() renders it.
    return rows.empty() ? std::string() : rows.front()["coverImg"].stringValue();
}

std::optional<std::string> CircleCache::cachedCoverImage(const std::string& uid) {
    const auto rows = query("SELECT coverImg FROM coverImageBlog WHERE uid = ?", {uid});
    if (rows.empty()) return std::nullopt;
    // A row with a non-text cover (NULL, say) gives "", so only a missing row means never seen.
    return rows.front()["coverImg"].isText() ? rows.front()["coverImg"].text() : std::string();
}

} // namespace school
