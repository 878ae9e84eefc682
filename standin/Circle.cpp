/*
 * Stores and reads the circle's posts, praises and comments in the store's tables, and seeds them
 * from fixture data. Visibility rests on two numbers: a post's range holds audience bits 1, 2 and
 * 4, and a user's utype holds type bits. A viewer sees a post when the two share a bit or when the
 * viewer wrote it. Reads turn rows into Value objects, turning range back into text and parsing
 * the files column from JSON. For each fixture post, seed calls addPost before setPraise and
 * addComment, so the post's id exists before anything refers to it.
 */
#include "standin/Circle.h"

#include "platform/foundation/Database.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Json.h"
#include "standin/Png.h"
#include "standin/Store.h"

#include <sstream>

namespace standin {

using foundation::Value;

namespace {

// Lists which of the bits 1, 2 and 4 are set, in rising order: 5 gives "1,4", 0 gives an empty
// text, and any other bits are ignored.
std::string audienceText(std::int64_t bits) {
    std::string text;
    for (int code : {1, 2, 4})
        if (bits & code) text += (text.empty() ? "" : ",") + std::to_string(code);
    return text;
}

Value filesOf(const Value& column) {
    // A files column that does not parse, or is not a JSON array, reads as an empty list.
    auto files = foundation::json::parse(column.stringValue());
    return files && files->isArray() ? files.value() : Value::array({});
}

// Runs an insert and gives the new row's id, under the store's lock so that no other insert
// comes between the two.
core::Result<std::int64_t> insertRow(Store& store, std::string_view sql, const std::vector<Value>& params) {
    // A failed insert returns its error without reading an id.
    return store.withDatabase([&](foundation::Database& db) -> core::Result<std::int64_t> {
        if (auto s = db.run(sql, params); !s) return s.error();
        return db.lastInsertRowId();
    });
}

core::Error seedError(const std::string& what) {
    return core::makeError("fixture: posts: " + what);
}

// A post's picture: a sky, a sun and a hill in colours that tell the pictures apart.
std::string postPicture(std::int64_t seed) {
    static const std::uint32_t skies[] = {0x87CEEB, 0xF8C471, 0xA9DFBF, 0xD2B4DE, 0xF5B7B1};
    // The seed picks one of five sky colours and one of four sun positions: seed 6 gives sky index
    // 1 and a sun at x = 60 + 2 × 40 = 140.
    const std::uint32_t sky = skies[static_cast<std::size_t>(seed) % std::size(skies)];
    Picture p(240, 240, sky);
    p.fillGradient(sky, 0xFFFFFF);
    p.fillCircle(60 + static_cast<double>(seed % 4) * 40, 60, 26, 0xF4D03F);
    p.fillEllipse(120, 250, 170, 90, 0x52BE80);
    return p.png();
}

} // namespace

// Accepts either a JSON array or a comma-separated text; any other value means no audience.
std::optional<int> Circle::audienceOf(const Value& codes) {
    std::vector<Value> items;
    if (codes.isArray()) {
        items = codes.items();
    } else if (codes.isText()) {
        std::stringstream ss(codes.text());
        std::string code;
        while (std::getline(ss, code, ','))
            items.emplace_back(code);
    } else {
        return std::nullopt;
    }
    int bits = 0;
    for (const Value& code : items) {
        // A text code must read back exactly as the number it stands for, so a text such as "01"
        // is refused; any value other than 1, 2 and 4 is refused too.
        const std::int64_t c =
            code.isInteger() ? code.integerValue() : (code.isText() ? code.integerValue() : 0);
        if ((c != 1 && c != 2 && c != 4) || (code.isText() && code.text() != std::to_string(c)))
            return std::nullopt;
        // Codes are ORed together, so "1,4" gives 5 and a repeated code adds nothing. An empty
        // list leaves 0 and gives no audience.
        bits |= static_cast<int>(c);
    }
    if (bits == 0) return std::nullopt;
    return bits;
}

Circle::Access Circle::access(std::int64_t viewer, std::int64_t postId) const {
    // The users join is on the viewer, not the poster, so utype is the viewer's. A missing post,
    // an unknown viewer or a failed query returns no row and reads as Gone.
    auto rows =
        m_store.query("SELECT p.uid, p.range, u.utype FROM posts p JOIN users u ON u.uid = ? WHERE p.id = ?",
                      {viewer, postId});
    if (!rows || rows->empty()) return Access::Gone;
    const Value& row = rows->front();
    // Range 5 (1|4) against utype 2 gives 0, so the post is Hidden unless the viewer wrote it.
    if (row["uid"].integerValue() == viewer ||
        (row["range"].integerValue() & row["utype"].integerValue()) != 0)
        return Access::Visible;
    return Access::Hidden;
}

core::Result<Value> Circle::page(std::int64_t viewer, const PageRequest& request) const {
    // What the viewer may see; the paging clause and the order are the request's.
    std::string sql =
        "SELECT p.id, p.uid, u.xm, u.nick, u.icon, u.topIcon, p.range, p.content, p.files, p.sendTime "
        "FROM posts p JOIN users u ON u.uid = p.uid JOIN users v ON v.uid = ?1 "
        "WHERE (p.uid = ?1 OR (p.range & v.utype) != 0) AND (?2 IS NULL OR p.uid = ?2) ";
    // ?1 is used twice, and a null ?2 turns off the poster filter. ?3 and ?4 are appended below in
    // the order that the chosen clause uses them.
    std::vector<Value> params{viewer, request.poster ? Value(*request.poster) : Value()};
    // olderThan wins when both bounds are given. It and the no-bound case are capped at
    // kPostsPerPage, while newerThan returns every newer post; all three list the newest first.
    if (request.olderThan) {
        sql += "AND p.id < ?3 ORDER BY p.id DESC LIMIT ?4";
        params.insert(params.end(), {*request.olderThan, kPostsPerPage});
    } else if (request.newerThan) {
        sql += "AND p.id > ?3 ORDER BY p.id DESC";
        params.push_back(*request.newerThan);
    } else {
        sql += "ORDER BY p.id DESC LIMIT ?3";
        params.push_back(kPostsPerPage);
    }
    auto rows = m_store.query(sql, params);
    if (!rows) return rows.error();
    Value list = Value::array({});
    for (const Value& r : *rows)
        list.append(Value::object({{"postId", r["id"]},
                                   {"uid", r["uid"]},
                                   {"xm", r["xm"]},
                                   {"nick", r["nick"]},
                                   {"icon", r["icon"]},
                                   {"range", audienceText(r["range"].integerValue())},
                                   {"content", r["content"]},
                                   {"files", filesOf(r["files"])},
                                   {"sendTime", r["sendTime"]},
                                   {"topIcon", r["topIcon"]}}));
    return list;
}

core::Result<Value> Circle::praise(std::int64_t postId) const {
    // rowid order lists the praisers in the order their praise rows were inserted; rateCnt is the
    // length of that list.
    auto rows = m_store.query("SELECT u.uid, u.xm, u.nick FROM postPraise p JOIN users u ON u.uid = p.uid "
                              "WHERE p.postId = ? ORDER BY p.rowid",
                              {postId});
    if (!rows) return rows.error();
    Value list = Value::array({});
    for (const Value& r : *rows)
        list.append(Value::object({{"uid", r["uid"]}, {"xm", r["xm"]}, {"nick", r["nick"]}}));
    const auto count = static_cast<std::int64_t>(list.size());
    return Value::object({{"postId", postId}, {"rateCnt", count}, {"list", std::move(list)}});
}

core::Result<Value> Circle::comments(std::int64_t postId, std::optional<std::int64_t> olderThan) const {
    // A null ?2 gives the newest comments; otherwise only ids below olderThan are listed. Either
    // way they come newest first, at most kCommentsPerPage of them.
    auto rows = m_store.query("SELECT c.id, c.uid, u.xm, u.nick, c.content, c.sendTime FROM postComments c "
                              "JOIN users u ON u.uid = c.uid "
                              "WHERE c.postId = ?1 AND (?2 IS NULL OR c.id < ?2) ORDER BY c.id DESC LIMIT ?3",
                              {postId, olderThan ? Value(*olderThan) : Value(), kCommentsPerPage});
    if (!rows) return rows.error();
    Value list = Value::array({});
    for (const Value& r : *rows)
        list.append(Value::object({{"id", r["id"]},
                                   {"uid", r["uid"]},
                                   {"xm", r["xm"]},
                                   {"nick", r["nick"]},
                                   {"content", r["content"]},
                                   {"sendTime", r["sendTime"]}}));
    return Value::object({{"postId", postId}, {"list", std::move(list)}});
}

core::Result<bool> Circle::setPraise(std::int64_t uid, std::int64_t postId, bool praised) const {
    // Unpraising answers false whether or not a praise row was there.
    if (!praised) {
        if (auto s = m_store.run("DELETE FROM postPraise WHERE postId = ? AND uid = ?", {postId, uid}); !s)
            return s.error();
        return false;
    }
    // The insert and its count of changed rows under one lock: of two praises at once, one is new.
    return m_store.withDatabase([&](foundation::Database& db) -> core::Result<bool> {
        if (auto s =
                db.runCached("INSERT OR IGNORE INTO postPraise (postId, uid) VALUES (?,?)", {postId, uid});
            !s)
            return s.error();
        // An ignored insert changes no row, so true means this call added the praise.
        return db.changes() > 0;
    });
}

core::Result<std::int64_t> Circle::addPost(std::int64_t uid, int audience, const std::string& content,
                                           const std::vector<std::string>& files,
                                           const std::string& time) const {
    // The file keys are stored as one JSON array text, which filesOf reads back.
    Value keys = Value::array({});
    for (const auto& key : files)
        keys.append(key);
    auto text = foundation::json::write(keys);
    if (!text) return text.error();
    // An empty time stands for now, taken from Store::nowText.
    return insertRow(m_store, "INSERT INTO posts (uid, range, content, files, sendTime) VALUES (?,?,?,?,?)",
                     {uid, audience, content, *text, time.empty() ? Store::nowText() : time});
}

core::Result<std::int64_t> Circle::addComment(std::int64_t uid, std::int64_t postId,
                                              const std::string& content, const std::string& time) const {
    return insertRow(m_store, "INSERT INTO postComments (postId, uid, content, sendTime) VALUES (?,?,?,?)",
                     {postId, uid, content, time.empty() ? Store::nowText() : time});
}

core::Status Circle::removePost(std::int64_t postId) const {
    // Praise and comments are deleted before the post itself. The first delete that fails stops
    // the rest, and its status is returned.
    for (const char* sql : {"DELETE FROM postPraise WHERE postId = ?",
                            "DELETE FROM postComments WHERE postId = ?", "DELETE FROM posts WHERE id = ?"})
        if (auto s = m_store.run(sql, {postId}); !s) return s;
    return {};
}

std::optional<std::int64_t> Circle::posterOf(std::int64_t postId) const {
    auto rows = m_store.query("SELECT uid FROM posts WHERE id = ?", {postId});
    // A failed query and a missing post both give nullopt.
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front()["uid"].integerValue();
}

core::Status Circle::seed(foundation::Database& db, const Value& posts,
                          const std::map<std::string, long long>& uids) const {
    // A missing posts value means there is nothing to seed; any value that is present but not an
    // array is an error.
    if (posts.isNothing()) return {};
    if (!posts.isArray()) return seedError("must be a list");
    auto uidOf = [&uids](const Value& account) -> std::optional<std::int64_t> {
        // A non-text account or an unknown name gives nullopt, which each caller turns into a
        // fixture error.
        const auto found = account.isText() ? uids.find(account.text()) : uids.end();
        if (found == uids.end()) return std::nullopt;
        return found->second;
    };
    // The picture counter runs across all posts, so each picture gets its own seed, starting at 1.
    std::int64_t pictures = 0;
    for (const Value& post : posts.items()) {
        const auto poster = uidOf(post["from"]);
        const auto audience = audienceOf(post["audience"]);
        if (!poster || !audience || !post["time"].isText() || !post["content"].isText())
            return seedError(
                "each needs a known \"from\", an \"audience\" of 1, 2 and 4, a time and a content");
        std::vector<std::string> files;
        for (std::int64_t i = 0; i < post["pictures"].integerValue(); ++i) {
            // Pictures are stored through the given db handle before the post row is inserted, so
            // their keys can go into the post's files list.
            auto file = m_store.addFileIn(db, "circle", *poster, "image/png", postPicture(++pictures));
            if (!file) return file.error();
            files.push_back(file->key);
        }
        auto id = addPost(*poster, *audience, post["content"].text(), files, post["time"].text());
        if (!id) return id.error();
        for (const Value& account : post["praise"].items()) {
            const auto praiser = uidOf(account);
            if (!praiser) return seedError("unknown praiser " + account.describe());
            if (auto s = setPraise(*praiser, *id, true); !s) return s.error();
        }
        for (const Value& comment : post["comments"].items()) {
            const auto author = uidOf(comment["from"]);
            if (!author || !comment["content"].isText() || !comment["time"].isText())
                return seedError("each comment needs a known \"from\", a content and a time");
            if (auto c = addComment(*author, *id, comment["content"].text(), comment["time"].text()); !c)
                return c.error();
        }
        // A long run of comments, one a minute from its start, from its authors in turn.
        const Value& run = post["commentRun"];
        if (run.isNothing()) continue;
        // A start that does not parse as yyyy-MM-dd HH:mm:ss, or an empty author list, stops
        // seeding; this check also keeps the modulo below from dividing by zero.
        const auto start = foundation::parseDate(run["start"].stringValue(), "yyyy-MM-dd HH:mm:ss");
        if (!start || run["from"].items().empty())
            return seedError("a comment run needs a start and authors");
        for (std::int64_t i = 0; i < run["count"].integerValue(); ++i) {
            // Authors take turns: with 3 authors and count 5, comments 0 to 4 come from authors 0,
            // 1, 2, 0 and 1, at start plus 0 to 4 minutes.
            const auto author = uidOf(run["from"][static_cast<std::size_t>(i) % run["from"].size()]);
            if (!author) return seedError("unknown author in a comment run");
            const std::string time =
                foundation::formatDate(*start + std::chrono::minutes(i), "yyyy-MM-dd HH:mm:ss");
            // Each comment's text carries its number counted from 1, so i = 0 gives number 1.
            if (auto c = addComment(*author, *id, "第" + std::to_string(i + 1) + "条留言", time); !c)
                return c.error();
        }
    }
    return {};
}

} // namespace standin
