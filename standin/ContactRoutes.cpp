#include "standin/ContactRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/RateLimit.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kNoSuchUser = 2;
constexpr int kNothingFound = 5;
// "/deleteFriendContact": the two were not friends (any more); the client takes it as done.
constexpr int kNotFriends = 100;
constexpr int kAlreadyFriends = 8;
// "/checkFriendRequest": no such request; the request was already answered.
constexpr int kNoSuchRequest = 2;
constexpr int kAlreadyAnswered = 3;
constexpr int kPending = 0;
constexpr int kAccepted = 1;
constexpr int kRefused = 2;

// Relations of a person to the caller, as the person card reads them.
constexpr int kStranger = 0;
constexpr int kShareClassOrGroup = 1;
constexpr int kBound = 2;

int relationOf(Store& store, std::int64_t a, std::int64_t b) {
    if (a == b) return kStranger;
    if (store.exists(
            "SELECT 1 FROM guardians WHERE (parentUid=? AND studentUid=?) OR (parentUid=? AND studentUid=?)",
            {a, b, b, a}))
        return kBound;
    // A shared chat group; or a class: two students of it, its teacher and a student of it, or
    // its teacher and a parent of a student of it.
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        if (store.exists("SELECT 1 FROM groupMembers g1 JOIN groupMembers g2 ON g1.groupId = g2.groupId "
                         "WHERE g1.uid=? AND g2.uid=?",
                         {x, y}) ||
            store.exists(
                "SELECT 1 FROM users s1 JOIN users s2 ON s1.classId = s2.classId WHERE s1.uid=? AND s2.uid=?",
                {x, y}) ||
            store.exists(
                "SELECT 1 FROM courses c JOIN users s ON s.classId = c.classId WHERE c.teacherUid=? AND "
                "s.uid=?",
                {x, y}) ||
            store.exists("SELECT 1 FROM courses c JOIN users s ON s.classId = c.classId JOIN guardians g ON "
                         "g.studentUid = s.uid "
                         "WHERE c.teacherUid=? AND g.parentUid=?",
                         {x, y}))
            return kShareClassOrGroup;
    }
    return kStranger;
}

bool areFriends(Store& store, std::int64_t a, std::int64_t b) {
    return store.exists("SELECT 1 FROM friends WHERE uid=? AND friendUid=?", {a, b});
}

// The person record: "data" of "/GetWantUser".
core::Result<Value> personRecord(Store& store, std::int64_t caller, const User& u) {
    const int relation = relationOf(store, caller, u.uid);
    // A mobile number goes only to those who have a reason to reach the person.
    const bool known = u.uid == caller || relation != kStranger || areFriends(store, caller, u.uid);
    Value info = Value::object({{"icon", u.icon},
                                {"xm", u.xm},
                                {"xbm", u.xbm},
                                {"sjhm", known ? u.sjhm : std::string()},
                                {"nick", u.nick},
                                {"utype", u.utype},
                                {"relation", relation}});
    if (u.utype & 4) {
        auto rows = store.query(
            "SELECT c.name AS bjmc, s.name AS xxmc FROM users u JOIN classes c ON c.id = u.classId "
            "JOIN schools s ON s.id = c.schoolId WHERE u.uid=?",
            {u.uid});
        if (!rows) return rows.error();
        const Value row = rows->empty() ? Value::object({}) : rows->front();
        info.set("xs", Value::object({{"xx", Value::object({{"xxmc", row["xxmc"].stringValue()}})},
                                      {"bj", Value::object({{"bjmc", row["bjmc"].stringValue()}})}}));
    }
    if (u.utype & 2) {
        auto rows = store.query(
            "SELECT s.name AS xxmc FROM users u JOIN schools s ON s.id = u.schoolId WHERE u.uid=?", {u.uid});
        if (!rows) return rows.error();
        info.set(
            "js",
            Value::object(
                {{"xx", Value::object({{"xxmc", rows->empty() ? std::string()
                                                              : rows->front()["xxmc"].stringValue()}})}}));
    }
    return Value::object(
        {{"utype", u.utype}, {"uid", u.uid}, {"status", u.disabled ? 0 : 1}, {"info", info}});
}

// {"ssid"} -> {"err": 0, "data": {"list": [{"uid", "nick", "xm", "utype", "icon"}]}}, by user id.
// No friends is an empty list rather than 5: a deleted last friend must leave the client's
// list too.
core::Result<Value> getContactList(const Call& call) {
    auto rows = call.context.store.query("SELECT u.uid, u.nick, u.xm, u.utype, u.icon FROM friends f "
                                         "JOIN users u ON u.uid = f.friendUid WHERE f.uid=? ORDER BY u.uid",
                                         {call.uid});
    if (!rows) return serverFailure(rows.error().message);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"uid", r["uid"].integerValue()},
                                   {"nick", r["nick"].stringValue()},
                                   {"xm", r["xm"].stringValue()},
                                   {"utype", r["utype"].integerValue()},
                                   {"icon", r["icon"].stringValue()}}));
    return errWith(0, "data", Value::object({{"list", list}}));
}

// {"ssid", "data": {"uid"}} -> {"err": 0, "data": person record}; 2 no such user.
core::Result<Value> getWantUser(const Call& call) {
    Store& store = call.context.store;
    const auto uid = readId(call.body["data"]["uid"]);
    if (!uid) return badInput("\"data\".\"uid\" must be a user id");
    const auto user = store.userByUid(*uid);
    if (!user) return errOnly(kNoSuchUser);
    auto record = personRecord(store, call.uid, *user);
    if (!record) return serverFailure(record.error().message);
    return errWith(0, "data", std::move(*record));
}

// {"ssid", "data": {"uid": text or number}} -> "err" 0 (both sides lose the friendship), 2 no
// such user, 100 they were not friends.
core::Result<Value> deleteFriendContact(const Call& call) {
    Store& store = call.context.store;
    const auto uid = readId(call.body["data"]["uid"]);
    if (!uid) return badInput("\"data\".\"uid\" must be a user id");
    if (!store.userByUid(*uid)) return errOnly(kNoSuchUser);
    std::size_t removed = 0;
    auto done = store.transaction([&](foundation::Database& db) -> core::Status {
        auto s = store.run("DELETE FROM friends WHERE (uid=? AND friendUid=?) OR "
                           "(uid=? AND friendUid=?)",
                           {call.uid, *uid, *uid, call.uid});
        removed = static_cast<std::size_t>(db.changes());
        return s;
    });
    if (!done) return serverFailure(done.error().message);
    return errOnly(removed > 0 ? 0 : kNotFriends);
}

// {"ssid", "data": {"uid"}} -> "err" 0 (a pending request from the caller, made or renewed), 2
// no such user, 8 already friends (or the caller's own id), 90 past the caller's requests of a
// day.
core::Result<Value> sendFriendRequest(const Call& call) {
    Store& store = call.context.store;
    const auto uid = readId(call.body["data"]["uid"]);
    if (!uid) return badInput("\"data\".\"uid\" must be a user id");
    if (!store.userByUid(*uid)) return errOnly(kNoSuchUser);
    if (*uid == call.uid || areFriends(store, call.uid, *uid)) return errOnly(kAlreadyFriends);
    if (call.context.friendRequests.take(userKey(call)))
        return refusedInput("this user's friend requests of the day are full");
    auto s = store.run("INSERT INTO friendRequests (fromUid,toUid,authed,time) VALUES (?,?,0,?) "
                       "ON CONFLICT(fromUid,toUid) DO UPDATE SET authed=0, time=excluded.time",
                       {call.uid, *uid, Store::nowText()});
    if (!s) return serverFailure(s.error().message);
    return errOnly(0);
}

// {"ssid"} -> {"err": 0, "data": {"from": [sent], "to": [received]}}, each {"uid" (the other
// user), "nick", "icon", "authed", "time"}, newest first; 5 when there are none.
core::Result<Value> getSendAndReceiveFriendRequest(const Call& call) {
    Store& store = call.context.store;
    auto list = [&](const char* mine, const char* other) -> core::Result<Value> {
        auto rows =
            store.query(std::string("SELECT u.uid, u.nick, u.icon, r.authed, r.time FROM friendRequests r "
                                    "JOIN users u ON u.uid = r.") +
                            other + " WHERE r." + mine + "=? ORDER BY r.time DESC, r.rowid DESC",
                        {call.uid});
        if (!rows) return rows.error();
        Value out = Value::array({});
        for (const auto& r : *rows)
            out.append(Value::object({{"uid", r["uid"].integerValue()},
                                      {"nick", r["nick"].stringValue()},
                                      {"icon", r["icon"].stringValue()},
                                      {"authed", r["authed"].integerValue()},
                                      {"time", r["time"].stringValue()}}));
        return out;
    };
    auto sent = list("fromUid", "toUid");
    auto received = list("toUid", "fromUid");
    if (!sent || !received) return serverFailure("friend requests not read");
    if (sent->empty() && received->empty()) return errOnly(kNothingFound);
    return errWith(0, "data", Value::object({{"from", *sent}, {"to", *received}}));
}

// {"ssid", "data": {"uid": the requester, "authed": 1 accept | 2 refuse}} -> "err" 0, 2 no such
// request to the caller, 3 already answered. Accepting makes the two friends both ways.
core::Result<Value> checkFriendRequest(const Call& call) {
    Store& store = call.context.store;
    const auto uid = readId(call.body["data"]["uid"]);
    const auto authed = readId(call.body["data"]["authed"]);
    if (!uid) return badInput("\"data\".\"uid\" must be a user id");
    if (!authed) return badInput("\"data\".\"authed\" must be a number");
    if (*authed != kAccepted && *authed != kRefused)
        return refusedInput("\"data\".\"authed\" must be 1 or 2");
    int err = 0;
    auto done = store.transaction([&](foundation::Database&) -> core::Status {
        auto rows =
            store.query("SELECT authed FROM friendRequests WHERE fromUid=? AND toUid=?", {*uid, call.uid});
        if (!rows) return rows.error();
        if (rows->empty()) {
            err = kNoSuchRequest;
            return {};
        }
        if (rows->front()["authed"].intValue() != kPending) {
            err = kAlreadyAnswered;
            return {};
        }
        if (auto s = store.run("UPDATE friendRequests SET authed=? WHERE fromUid=? AND toUid=?",
                               {*authed, *uid, call.uid});
            !s)
            return s;
        if (*authed != kAccepted) return {};
        for (auto [a, b] : {std::pair{*uid, call.uid}, std::pair{call.uid, *uid}})
            if (auto s = store.run("INSERT OR IGNORE INTO friends (uid,friendUid) VALUES (?,?)", {a, b}); !s)
                return s;
        return {};
    });
    if (!done) return serverFailure(done.error().message);
    return errOnly(err);
}

// {"ssid", "data": {"account"}} -> {"err": 0, "data": {"uid", "icon"}}; 2 no such account, 8
// already friends.
core::Result<Value> selectUserInfo(const Call& call) {
    Store& store = call.context.store;
    const Value& account = call.body["data"]["account"];
    if (!account.isText()) return badInput("\"data\".\"account\" must be a text");
    const auto user = store.userByAccount(account.text());
    if (!user) return errOnly(kNoSuchUser);
    if (user->uid != call.uid && areFriends(store, call.uid, user->uid)) return errOnly(kAlreadyFriends);
    return errWith(0, "data", Value::object({{"uid", user->uid}, {"icon", user->icon}}));
}

} // namespace

void ContactRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.postWithSession("/v2/getContactList", ResultCodes{}, &getContactList);
    routes.postWithSession("/v2/GetWantUser", ResultCodes{}, &getWantUser);
    routes.postWithSession("/v2/deleteFriendContact", ResultCodes{}, &deleteFriendContact);
    routes.postWithSession("/v2/sendFriendRequest", ResultCodes{}, &sendFriendRequest);
    routes.postWithSession("/v2/getSendAndReceiveFriendRequest", ResultCodes{},
                           &getSendAndReceiveFriendRequest);
    routes.postWithSession("/v2/checkFriendRequest", ResultCodes{}, &checkFriendRequest);
    routes.postWithSession("/v2/selectUserInfo", ResultCodes{}, &selectUserInfo);
}

} // namespace standin
