/*
 * Fills a store from a JSON fixture inside one store transaction. Seeding::run applies a fixed
 * list of steps, each reading one optional top-level list, validating its entries, inserting rows
 * through the transaction's database and generating pictures stored as files. The order matters:
 * users fills m_uids (account to uid), which every later step resolves accounts through, and
 * m_icons, which notices use for students' pictures. The first step to fail ends the run and its
 * error is returned from the transaction callback. seedIfEmpty reads the file and digests its
 * bytes. If the store is already seeded it leaves the store alone; otherwise it parses, seeds and
 * records the digest.
 */
#include "standin/Seeder.h"

#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"
#include "standin/AppRoutes.h"
#include "standin/Circle.h"
#include "standin/Png.h"
#include "standin/Store.h"
#include "standin/ZipArchive.h"

#include <fstream>
#include <map>
#include <sstream>

namespace standin {

using foundation::Value;

namespace {

// Errors read "fixture: <where>: <what>", so the section and entry at fault are named.
core::Error fixtureError(const std::string& where, const std::string& what) {
    return core::makeError("fixture: " + where + ": " + what);
}

// Role words of the fixture to the user-type bits.
int userTypeOf(const std::string& roles) {
    // "parent,teacher" gives 1|2 = 3, "student" gives 4, and any unknown word gives -1. An empty
    // text gives 0, which users rejects together with -1.
    int utype = 0;
    std::stringstream ss(roles);
    std::string role;
    while (std::getline(ss, role, ',')) {
        if (role == "parent")
            utype |= 1;
        else if (role == "teacher")
            utype |= 2;
        else if (role == "student")
            utype |= 4;
        else
            return -1;
    }
    return utype;
}

// Exactly eleven ASCII digits, the first being '1'.
bool isMobileNumber(const std::string& s) {
    if (s.size() != 11 || s[0] != '1') return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Eight background colours; every picture picks one by an id modulo the count.
const std::uint32_t kPalette[] = {0x4A90D9, 0xE67E22, 0x27AE60, 0x8E44AD,
                                  0xC0392B, 0x16A085, 0xD35400, 0x2C3E50};

std::string headPicture(std::int64_t uid) {
    // A uid of 13 picks index 13 % 8 = 5.
    const std::uint32_t bg = kPalette[static_cast<std::size_t>(uid) % std::size(kPalette)];
    Picture p(64, 64, bg);
    p.fillCircle(32, 25, 12, 0xF5F5F5);
    p.fillEllipse(32, 64, 24, 20, 0xF5F5F5);
    return p.png();
}

// Three heads side by side on the group's colour.
std::string groupPicture(std::int64_t id) {
    // The offset of 3 gives a group a different colour from a user of the same id, since adding 3
    // never leaves the index unchanged modulo 8.
    Picture p(64, 64, kPalette[static_cast<std::size_t>(id + 3) % std::size(kPalette)]);
    for (int i = 0; i < 3; ++i) {
        // Three heads centred at x 14, 32 and 50, each a circle above an ellipse.
        p.fillCircle(14 + i * 18, 26, 7, 0xF5F5F5);
        p.fillEllipse(14 + i * 18, 50, 9, 12, 0xF5F5F5);
    }
    return p.png();
}

std::string coverPicture(std::int64_t uid) {
    Picture p(320, 160, 0);
    // A gradient from the user's palette colour to white.
    p.fillGradient(kPalette[static_cast<std::size_t>(uid) % std::size(kPalette)], 0xFFFFFF);
    return p.png();
}

std::string noticeIcon(int category) {
    Picture p(48, 48, 0xFFFFFF);
    // Categories 1 to 4 (the only ones notices accepts) map to palette entries 1 to 4.
    p.fillCircle(24, 24, 22, kPalette[static_cast<std::size_t>(category) % std::size(kPalette)]);
    p.fillCircle(24, 24, 8, 0xFFFFFF);
    return p.png();
}

std::uint32_t colourOf(const Value& v, std::uint32_t fallback) {
    // Only the seven-character "#RRGGBB" form is read; anything else, a missing value included,
    // gives the fallback.
    if (!v.isText() || v.text().size() != 7 || v.text()[0] != '#') return fallback;
    return static_cast<std::uint32_t>(std::stoul(v.text().substr(1), nullptr, 16));
}

// A banner in the carousel's proportions (320 x 95 points, drawn at twice that): a gradient
// with a sun, hills and a row of pages, so that each picture is told apart at a glance.
std::string bannerPicture(const Value& b) {
    // Each of the three colours falls back on its own, so a banner without "colours" still draws.
    const std::uint32_t top = colourOf(b["colours"][0], 0x4A90D9);
    const std::uint32_t bottom = colourOf(b["colours"][1], 0xFFFFFF);
    const std::uint32_t accent = colourOf(b["colours"][2], 0xF5A623);
    Picture p(640, 190, 0);
    p.fillGradient(top, bottom);
    p.fillCircle(540, 50, 30, accent);
    p.fillEllipse(120, 200, 200, 70, 0x7ED321);
    p.fillEllipse(420, 210, 260, 80, 0x5FA81A);
    // The id picks one to four pages: id 6 gives 6 % 4 + 1 = 3 pages, at x 40, 110 and 180.
    const int pages = 1 + static_cast<int>(b["id"].integerValue() % 4);
    for (int i = 0; i < pages; ++i)
        p.fillRect(40 + i * 70, 40, 56, 76, 0xFFFFFF);
    return p.png();
}

// The title appears both as the page title and as the heading; the text is the single paragraph
// below it.
std::string guidePageHtml(const std::string& title, const std::string& text) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           title +
           "</title></head>\n<body style=\"margin:0;background:#4a90d9;color:#fff;font-family:sans-serif\">"
           "<h1 style=\"margin-top:40%;text-align:center\">" +
           title + "</h1><p style=\"text-align:center\">" + text + "</p></body></html>\n";
}

class Seeding {
public:
    // Every write goes through m_db, the transaction's database, file rows from addFileIn
    // included, so all rows belong to the one transaction.
    Seeding(Store& store, foundation::Database& db) : m_store(store), m_db(db) {}

    core::Status run(const Value& f) {
        if (!f.isDictionary()) return fixtureError("top", "must be an object");
        // Schools and classes come before users, which refer to them. Users comes before every
        // step that names people by account. courses runs after users, because it also sets head
        // teachers, and posts runs last.
        for (auto step : {&Seeding::schools, &Seeding::classes, &Seeding::users, &Seeding::courses,
                          &Seeding::guardians, &Seeding::friends, &Seeding::groups, &Seeding::notices,
                          &Seeding::guidePages, &Seeding::banners, &Seeding::apps, &Seeding::webPages,
                          &Seeding::friendRequests, &Seeding::activationCodes, &Seeding::posts}) {
            // The first failing step stops the run; later steps never see the fixture.
            if (auto s = (this->*step)(f); !s) return s;
        }
        // The "seeded" mark is written in the same transaction as the data it marks.
        return ok(
            m_db.run("INSERT OR REPLACE INTO meta (key,value) VALUES (?,?)", {"seeded", Store::nowText()}));
    }

private:
    using Array = foundation::Array;

    // Takes the result of m_db.run as a core::Status, so a step can test and return it in one
    // statement.
    static core::Status ok(const core::Status& s) { return s; }

    // Resolves through m_uids, so an account must appear in "users" to be named anywhere else.
    // Pending users are found under their "pending-<uid>" text.
    core::Result<long long> uidOf(const Value& account, const std::string& where) {
        auto it = m_uids.find(account.stringValue());
        if (!account.isText() || it == m_uids.end())
            return fixtureError(where, "unknown account \"" + account.stringValue() + "\"");
        return it->second;
    }

    // A missing section counts as an empty list, so every section is optional; a present section
    // that is not a list is an error. The static empty array outlives the call, which keeps the
    // returned pointer valid.
    static core::Result<const Array*> listOf(const Value& f, const char* name) {
        const Value& v = f[name];
        if (v.isNothing()) {
            static const Array empty;
            return &empty;
        }
        if (!v.isArray()) return fixtureError(name, "must be a list");
        return &v.items();
    }
    core::Status schools(const Value& f) {
        auto list = listOf(f, "schools");
        if (!list) return list.error();
        // Each school needs an integer id and a text name; the first bad entry stops the step.
        for (const auto& s : **list) {
            if (!s["id"].isInteger() || !s["name"].isText())
                return fixtureError("schools", "needs id and name");
            if (auto r = ok(m_db.run("INSERT INTO schools (id,name) VALUES (?,?)", {s["id"], s["name"]})); !r)
                return r;
        }
        return {};
    }

    core::Status classes(const Value& f) {
        auto list = listOf(f, "classes");
        if (!list) return list.error();
        // A class's head teacher is not set here, since no users exist yet; courses sets it later.
        for (const auto& c : **list) {
            if (!c["id"].isInteger() || !c["school"].isInteger() || !c["name"].isText())
                return fixtureError("classes", "needs id, school and name");
            if (auto r = ok(m_db.run("INSERT INTO classes (id,schoolId,name) VALUES (?,?,?)",
                                     {c["id"], c["school"], c["name"]}));
                !r)
                return r;
        }
        return {};
    }

    core::Status users(const Value& f) {
        auto list = listOf(f, "users");
        if (!list) return list.error();
        for (const auto& u : **list) {
            // Names the entry in errors by its account and xm run together.
            const std::string where = "users: " + u["account"].stringValue() + u["xm"].stringValue();
            // A pending person has a record (an activation code stands for it) but no account
            // yet: no password, and a teacher's account is a placeholder nobody can type.
            const bool pending = u["pending"].boolValue();
            // A pending entry may lack both account and password; every entry needs uid, xm and
            // role.
            if (!u["uid"].isInteger() || !u["xm"].isText() || !u["role"].isText() ||
                (!pending && (!u["account"].isText() || !u["password"].isText())))
                return fixtureError(where, "needs uid, account, password, role and xm");
            const int utype = userTypeOf(u["role"].text());
            // Rejects both an unknown role word (-1) and an empty role (0).
            if (utype <= 0) return fixtureError(where, "role must be parent, teacher and/or student");
            const long long uid = u["uid"].integerValue();
            // A pending user without an account gets a unique placeholder: uid 42 becomes
            // "pending-42".
            const std::string account =
                u["account"].isText() ? u["account"].text() : "pending-" + std::to_string(uid);
            // Parents and teachers log in with a mobile number, students with their student number.
            if (!pending && (utype & 4) == 0 && !isMobileNumber(account))
                return fixtureError(where, "parents and teachers log in with an 11-digit mobile number");
            // Every user gets a generated head picture, stored as a "head" file under the user's
            // uid.
            auto head = m_store.addFileIn(m_db, "head", uid, "image/png", headPicture(uid));
            if (!head) return head.error();
            std::string cover;
            // A cover is made only when "cover" is true; otherwise topIcon is stored as "", which
            // getUserByUid passes on as is.
            if (u["cover"].boolValue()) {
                auto c = m_store.addFileIn(m_db, "head", uid, "image/png", coverPicture(uid));
                if (!c) return c.error();
                cover = c->key;
            }
            // An explicit "sjhm" wins; otherwise a mobile-number account doubles as the phone
            // number, and any other account leaves it empty.
            const std::string sjhm =
                u["sjhm"].isText() ? u["sjhm"].text() : (isMobileNumber(account) ? account : "");
            // A school or class that is not an integer is stored as SQL NULL; the roster queries
            // test classId IS NOT NULL.
            const Value school = u["school"].isInteger() ? u["school"] : Value::null();
            const Value klass = u["class"].isInteger() ? u["class"] : Value::null();
            // Defaults apply: nick falls back to xm, xbm is 2 only when given as 2 and otherwise
            // 1, and a student's xjh falls back to the account. The password record is built from
            // the MD5 hex of the fixture's password; a pending user stores an empty one.
            auto r = m_db.run(
                "INSERT INTO users (uid,account,passwordHash,xm,nick,xbm,sjhm,utype,icon,topIcon,xjh,"
                "schoolId,classId,disabled) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {uid, account, pending ? "" : m_store.passwordRecord(crypto::md5Hex(u["password"].text())),
                 u["xm"], u["nick"].isText() ? u["nick"] : u["xm"], u["xbm"].intValue() == 2 ? 2 : 1, sjhm,
                 utype, head->key, cover, u["xjh"].isText() ? u["xjh"].text() : ((utype & 4) ? account : ""),
                 school, klass, u["disabled"].boolValue() ? 1 : 0});
            // The insert's error is wrapped with the entry's name, unlike the other steps, which
            // pass store errors through unchanged.
            if (!r) return fixtureError(where, r.error().message);
            // Registered only after the row exists, so later steps cannot resolve an account whose
            // insert failed.
            m_uids[account] = uid;
            // Kept for notices, which put a student's head picture into the message.
            m_icons[uid] = head->key;
        }
        return {};
    }

    // Reads "classes" a second time to set head teachers, now that accounts resolve to uids.
    core::Status courses(const Value& f) {
        auto classes = listOf(f, "classes");
        if (!classes) return classes.error();
        for (const auto& c : **classes) {
            // Classes without a head teacher keep a NULL headTeacherUid, which teachesClass never
            // matches.
            if (c["headTeacher"].isNothing()) continue;
            auto teacher = uidOf(c["headTeacher"], "classes");
            if (!teacher) return teacher.error();
            if (auto r = ok(m_db.run("UPDATE classes SET headTeacherUid=? WHERE id=?", {*teacher, c["id"]}));
                !r)
                return r;
        }
        auto list = listOf(f, "courses");
        if (!list) return list.error();
        for (const auto& c : **list) {
            // Only the teacher is checked here; id, class and name go to the database as given.
            auto teacher = uidOf(c["teacher"], "courses");
            if (!teacher) return teacher.error();
            if (auto r = ok(m_db.run("INSERT INTO courses (id,classId,name,teacherUid) VALUES (?,?,?,?)",
                                     {c["id"], c["class"], c["name"], *teacher}));
                !r)
                return r;
        }
        return {};
    }

    core::Status guardians(const Value& f) {
        auto list = listOf(f, "guardians");
        if (!list) return list.error();
        for (const auto& g : **list) {
            auto parent = uidOf(g["parent"], "guardians");
            if (!parent) return parent.error();
            auto student = uidOf(g["student"], "guardians");
            if (!student) return student.error();
            // Rows go in fixture order; the roster queries order guardians and students by rowid,
            // so the fixture's order is the order clients see.
            if (auto r = ok(m_db.run("INSERT INTO guardians (parentUid,studentUid,relation) VALUES (?,?,?)",
                                     {*parent, *student, g["relation"].stringValue()}));
                !r)
                return r;
        }
        return {};
    }

    core::Status friends(const Value& f) {
        auto list = listOf(f, "friends");
        if (!list) return list.error();
        for (const auto& pair : **list) {
            // Each entry is a pair of accounts, first and second.
            auto a = uidOf(pair[0], "friends");
            if (!a) return a.error();
            auto b = uidOf(pair[1], "friends");
            if (!b) return b.error();
            // Friendship goes both ways.
            for (auto [x, y] : {std::pair{*a, *b}, std::pair{*b, *a}})
                if (auto r =
                        ok(m_db.run("INSERT OR IGNORE INTO friends (uid,friendUid) VALUES (?,?)", {x, y}));
                    !r)
                    return r;
        }
        return {};
    }

    core::Status groups(const Value& f) {
        auto list = listOf(f, "groups");
        if (!list) return list.error();
        for (const auto& g : **list) {
            auto owner = uidOf(g["owner"], "groups");
            if (!owner) return owner.error();
            // Group pictures are stored with owner 0, not under a user.
            auto picture =
                m_store.addFileIn(m_db, "head", 0, "image/png", groupPicture(g["id"].integerValue()));
            if (!picture) return picture.error();
            if (auto r = ok(m_db.run("INSERT INTO chatGroups (id,name,ownerUid,type,icon) VALUES (?,?,?,?,?)",
                                     {g["id"], g["name"], *owner, g["type"].intValue(), picture->key}));
                !r)
                return r;
            // Members are inserted as listed; the owner is not added unless listed.
            for (const auto& m : g["members"].items()) {
                auto member = uidOf(m, "groups");
                if (!member) return member.error();
                if (auto r = ok(
                        m_db.run("INSERT INTO groupMembers (groupId,uid) VALUES (?,?)", {g["id"], *member}));
                    !r)
                    return r;
            }
        }
        return {};
    }

    core::Status notices(const Value& f) {
        auto list = listOf(f, "notices");
        if (!list) return list.error();
        // One icon file per category, made on first use and shared by every notice of that
        // category in this run.
        std::map<int, std::string> icons;
        for (const auto& n : **list) {
            const int category = n["category"].intValue();
            // The category must be 1 to 4; a missing category reads as outside that range.
            if (!n["id"].isInteger() || category < 1 || category > 4)
                return fixtureError("notices", "needs an id and a category from 1 to 4");
            if (!icons.count(category)) {
                auto icon = m_store.addFileIn(m_db, "head", 0, "image/png", noticeIcon(category));
                if (!icon) return icon.error();
                icons[category] = icon->key;
            }
            // A missing or non-object msg is stored as {}.
            Value msg = n["msg"].isDictionary() ? n["msg"] : Value::object({});
            // A student's news shows the student's head picture.
            if (msg["student"].isDictionary()) {
                // Fills the icon only when the student's uid was seeded; otherwise msg keeps what
                // the fixture gave.
                auto it = m_icons.find(msg["student"]["uid"].integerValue());
                if (it != m_icons.end()) msg.entry("student").entry("icon") = it->second;
            }
            // msg is stored as JSON text in the notices row.
            auto msgText = foundation::json::write(msg);
            if (!msgText) return msgText.error();
            auto r = m_db.run(
                "INSERT INTO notices (id,category,icon,deleteAfterOpen,operationType,time,title,subTitle,"
                "msg,relateType,relateId) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                {n["id"], category, icons[category], n["deleteAfterOpen"].intValue(),
                 n["operationType"].intValue(), n["time"].stringValue(), n["title"].stringValue(),
                 n["subTitle"].stringValue(), *msgText, n["relateType"].stringValue(),
                 n["relateId"].stringValue()});
            if (!r) return r.error();
            std::vector<long long> to;
            // "all" sends the notice to every seeded user, pending ones included, in the account
            // order of m_uids.
            if (n["to"].isText() && n["to"].text() == "all") {
                for (const auto& [account, uid] : m_uids)
                    to.push_back(uid);
            } else {
                // Otherwise "to" is a list of accounts, each of which must resolve.
                for (const auto& account : n["to"].items()) {
                    auto uid = uidOf(account, "notices");
                    if (!uid) return uid.error();
                    to.push_back(*uid);
                }
            }
            for (long long uid : to)
                if (auto s = ok(
                        m_db.run("INSERT INTO noticeRecipients (noticeId,uid) VALUES (?,?)", {n["id"], uid}));
                    !s)
                    return s;
        }
        return {};
    }

    core::Status guidePages(const Value& f) {
        auto list = listOf(f, "guidePages");
        if (!list) return list.error();
        for (const auto& g : **list) {
            if (!g["id"].isInteger() || !g["version"].isInteger() || !g["startTime"].isText() ||
                !g["endTime"].isText())
                return fixtureError("guidePages", "needs id, version, startTime and endTime");
            // The zip's file name joins the id and version texts with an underscore, and the row
            // stores the same name.
            const std::string fileName = g["id"].describe() + "_" + g["version"].describe();
            const std::string html = guidePageHtml(g["title"].stringValue(), g["text"].stringValue());
            // The zip, holding one index.html, is written into the guide folder directly, not
            // through the database.
            if (auto s = writeZip(m_store.guideDir() + "/" + fileName + ".zip", {{"index.html", html}}); !s)
                return s;
            auto r = m_db.run("INSERT INTO guidePages (id,version,startTime,endTime,showTime,fileName) "
                              "VALUES (?,?,?,?,?,?)",
                              {g["id"], g["version"], g["startTime"], g["endTime"],
                               g["showTime"].isInteger() ? g["showTime"].integerValue() : -1, fileName});
            if (!r) return r.error();
        }
        return {};
    }

    core::Status banners(const Value& f) {
        auto list = listOf(f, "banners");
        if (!list) return list.error();
        for (const auto& b : **list) {
            if (!b["id"].isInteger() || !b["showType"].isInteger() || !b["link"].isText())
                return fixtureError("banners", "needs id, showType and link");
            // Each banner gets its own generated picture, stored as a "banner" file with owner 0.
            auto picture = m_store.addFileIn(m_db, "banner", 0, "image/png", bannerPicture(b));
            if (!picture) return picture.error();
            if (auto r = ok(m_db.run("INSERT INTO banners (id,showType,fileKey,link) VALUES (?,?,?,?)",
                                     {b["id"], b["showType"], picture->key, b["link"]}));
                !r)
                return r;
        }
        return {};
    }

    // The web applications of "/getSudoku"; "userTypes" is the text of user-type codes the app
    // is for ("1,2,4"), a withdrawn app is kept but listed to no one.
    core::Status apps(const Value& f) {
        auto list = listOf(f, "apps");
        if (!list) return list.error();
        for (const auto& a : **list) {
            if (!a["id"].isInteger() || !a["orderId"].isInteger() || !a["name"].isText() ||
                !a["openUrl"].isText() || !a["userTypes"].isText())
                return fixtureError("apps", "needs id, orderId, name, openUrl and userTypes");
            // The icon colour falls back to the palette's first colour when "colour" is missing or
            // malformed.
            auto icon = m_store.addFileIn(
                m_db, "app", 0, "image/png",
                AppRoutes::iconPicture(a["id"].integerValue(), colourOf(a["colour"], 0x4A90D9)));
            if (!icon) return icon.error();
            // Defaults: the platform is "web", otherName is the name, and withdrawn is 1 only for
            // a boolean true.
            if (auto r = ok(m_db.run(
                    "INSERT INTO apps (id,orderId,clientId,platform,userTypes,pkg,name,otherName,"
                    "openUrl,iconKey,withdrawn) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                    {a["id"], a["orderId"], a["clientId"].stringValue(),
                     a["platform"].isText() ? a["platform"].text() : std::string("web"), a["userTypes"],
                     a["pkg"].stringValue(), a["name"],
                     a["otherName"].isText() ? a["otherName"].text() : a["name"].text(), a["openUrl"],
                     icon->key, a["withdrawn"].isBool() && a["withdrawn"].boolValue() ? 1 : 0}));
                !r)
                return r;
        }
        return {};
    }

    core::Status webPages(const Value& f) {
        auto list = listOf(f, "webPages");
        if (!list) return list.error();
        for (const auto& page : **list) {
            // Path, title and body are stored as given; no other field is read.
            if (!page["path"].isText() || !page["title"].isText() || !page["body"].isText())
                return fixtureError("webPages", "needs path, title and body");
            if (auto r = ok(m_db.run("INSERT INTO webPages (path,title,body) VALUES (?,?,?)",
                                     {page["path"], page["title"], page["body"]}));
                !r)
                return r;
        }
        return {};
    }

    core::Status friendRequests(const Value& f) {
        auto list = listOf(f, "friendRequests");
        if (!list) return list.error();
        for (const auto& r : **list) {
            auto from = uidOf(r["from"], "friendRequests");
            if (!from) return from.error();
            auto to = uidOf(r["to"], "friendRequests");
            if (!to) return to.error();
            const int authed = r["authed"].intValue();
            // authed must be 0, 1 or 2; a missing value reads as outside that range or as 0
            // depending on intValue, and the time must be text.
            if (authed < 0 || authed > 2 || !r["time"].isText())
                return fixtureError("friendRequests", "needs authed 0, 1 or 2 and a time");
            if (auto s =
                    ok(m_db.run("INSERT INTO friendRequests (fromUid,toUid,authed,time) VALUES (?,?,?,?)",
                                {*from, *to, authed, r["time"]}));
                !s)
                return s;
            // An accepted request made the two friends.
            if (authed == 1)
                for (auto [x, y] : {std::pair{*from, *to}, std::pair{*to, *from}})
                    if (auto s = ok(
                            m_db.run("INSERT OR IGNORE INTO friends (uid,friendUid) VALUES (?,?)", {x, y}));
                        !s)
                        return s;
        }
        return {};
    }

    core::Status activationCodes(const Value& f) {
        auto list = listOf(f, "activationCodes");
        if (!list) return list.error();
        for (const auto& c : **list) {
            auto student = uidOf(c["student"], "activationCodes");
            if (!student) return student.error();
            if (!c["code"].isText()) return fixtureError("activationCodes", "needs a code");
            // A code is valid unless "valid" is given and false.
            const bool valid = c["valid"].isNothing() || c["valid"].boolValue();
            // 1: a parent's code to bind the student (or sign up as its parent); 4: the
            // student's own; 2: a teacher's own.
            const std::int64_t type = c["type"].isNothing() ? 1 : c["type"].integerValue();
            // A missing type means 1; any other value is refused.
            if (type != 1 && type != 2 && type != 4)
                return fixtureError("activationCodes", "type must be 1, 2 or 4");
            if (auto s =
                    ok(m_db.run("INSERT INTO activationCodes (code,studentUid,valid,type) VALUES (?,?,?,?)",
                                {c["code"], *student, valid ? 1 : 0, type}));
                !s)
                return s;
        }
        return {};
    }

    // Posts go to Circle with the account map, so authors and others named there resolve as in the
    // other steps.
    core::Status posts(const Value& f) { return Circle(m_store).seed(m_db, f["posts"], m_uids); }

    Store& m_store;
    foundation::Database& m_db;
    // Account to uid, filled by users and read by every later step.
    std::map<std::string, long long> m_uids;
    // Uid to head-picture file key, used by notices.
    std::map<long long, std::string> m_icons;
};

} // namespace

core::Status Seeder::seed(Store& store, const Value& fixture) {
    // The whole Seeding runs on the transaction's database; its status is what the transaction
    // callback returns.
    return store.transaction([&](foundation::Database& db) { return Seeding(store, db).run(fixture); });
}

core::Status Seeder::seedIfEmpty(Store& store, const std::string& fixturePath) {
    std::ifstream in(fixturePath, std::ios::binary);
    if (!in) return core::makeError(fixturePath + ": cannot read the fixture");
    std::ostringstream ss;
    ss << in.rdbuf();
    // The digest covers the raw bytes, so any change to the file, even in whitespace, counts as
    // another fixture.
    const std::string digest = crypto::md5Hex(ss.str());
    // A seeded store is never reseeded here. A missing or different recorded digest only logs a
    // line, and the call still succeeds.
    if (store.isSeeded()) {
        // A school seeded from an older fixture lacks what was added since; the data folder
        // holds people's messages, so it is not replaced without being asked.
        auto seededFrom = store.query("SELECT value FROM meta WHERE key='fixture'");
        if (!seededFrom || seededFrom->empty() || seededFrom->front()["value"].stringValue() != digest)
            core::Log::line("standin: " + store.dataDir() +
                            " was seeded from another fixture; remove the folder to seed the current school");
        return {};
    }
    // The JSON is parsed only when seeding is actually needed.
    auto doc = foundation::json::parse(ss.str());
    if (!doc) return core::makeError(fixturePath + ": not valid JSON (" + doc.error().message + ")");
    if (auto s = seed(store, doc.value()); !s) return s;
    // The digest is recorded after the seeding transaction and apart from it. A store that is
    // seeded but lacks this row is reported as seeded from another fixture on the next start.
    return store.run("INSERT OR REPLACE INTO meta (key,value) VALUES ('fixture',?)", {digest});
}

} // namespace standin
