// The security server's friends, groups and people, against the seeded school: each route's
// answers, errors and session check as a table.

#include "StandinTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// One security-server call. `err` is compared under the key given to runCalls, and `check` runs
// only when it matched. `status` defaults to 200 because most refusals are still successful HTTP
// answers.
struct Call {
    const char* name;
    const char* path;
    Value body; // "ssid" is added unless the case says "noSession"
    int err;
    std::function<void(const Value& answer)> check = nullptr;
    bool noSession = false;
    int status = 200;
};

// Runs each call as the account, checking the answer's status, result code and content.
void runCalls(const std::string& account, const std::string& password, const std::vector<Call>& calls,
              const char* key = "err") {
    auto& s = sharedStandin();
    const auto session = s.login(account, password);
    ASSERT_FALSE(session.ssid.empty());
    auto security = s.security();
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        // A body that is not a dictionary, such as the default Value() used for calls without
        // data, becomes an empty object so the ssid can be set on it.
        Value body = c.body.isDictionary() ? c.body : Value::object({});
        if (!c.noSession) body.set("ssid", session.ssid);
        const Answer a = postJson(*security, c.path, body);
        EXPECT_EQ(a.status, c.status) << a.raw;
        EXPECT_EQ(a.body[key], Value(c.err)) << a.raw;
        if (c.check && a.body[key] == Value(c.err)) c.check(a.body);
    }
}

// Wraps a request's members as its "data" object.
Value withData(const Value& data) {
    return Value::object({{"data", data}});
}

// Collects each entry's integer under `key`. It is also used with "authed" to list request states.
std::vector<std::int64_t> uids(const Value& list, const char* key = "uid") {
    std::vector<std::int64_t> out;
    for (const auto& item : list.items())
        out.push_back(item[key].integerValue());
    return out;
}

TEST(StandinContacts, GroupMembersAreListedToMembersOnly) {
    // A member may list group 501. Another's group is answered 1, an unknown group 2, a missing id
    // 400 with 90, and a call without a session 30.
    runCalls(
        "13800000001", "teach001",
        {
            {"a member asks", "/v2/queryCtgNum", withData(Value::object({{"id", 501}})), 0,
             [](const Value& a) {
                 EXPECT_EQ(a["data"]["id"], Value(501));
                 EXPECT_EQ(uids(a["data"]["list"]), (std::vector<std::int64_t>{10001, 10002, 10101, 10102}));
                 const Value& teacher = a["data"]["list"][0];
                 EXPECT_EQ(teacher["xm"], Value("王丽"));
                 // userType comes back as text here, unlike the numeric utype of other answers.
                 EXPECT_EQ(teacher["userType"], Value("2")) << "a text";
                 // Only the icon text's length is checked, 24 characters.
                 EXPECT_EQ(teacher["icon"].text().size(), 24u);
             }},
            {"the id as text", "/v2/queryCtgNum", withData(Value::object({{"id", "501"}})), 0},
            {"a group of others", "/v2/queryCtgNum", withData(Value::object({{"id", 503}})), 1},
            {"no such group", "/v2/queryCtgNum", withData(Value::object({{"id", 999}})), 2},
            {"no id", "/v2/queryCtgNum", withData(Value::object({})), 90, nullptr, false, 400},
            {"no session", "/v2/queryCtgNum", withData(Value::object({{"id", 501}})), 30, nullptr, true},
        });
}

// Collects each entry's member under `key` as a string.
std::vector<std::string> texts(const Value& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& item : list.items())
        out.push_back(item[key].stringValue());
    return out;
}

// The chat tab's three lists. A teacher has no bound students and gets 5 for them, and a parent
// gets hers under "info".
TEST(StandinContacts, TheChatTabsListsOfFriendsGroupsAndBoundStudents) {
    runCalls("13800000001", "teach001",
             {
                 {"friends", "/v2/getContactList", Value(), 0,
                  [](const Value& a) {
                      const Value& list = a["data"]["list"];
                      // The friends come back in this order, which the nick check below relies on.
                      EXPECT_EQ(uids(list),
                                (std::vector<std::int64_t>{10101, 10102, 10111, 10112, 10113, 10114, 10115}));
                      // The names a contacts list must place: Latin, digit-led, empty, and two equal.
                      EXPECT_EQ(texts(list, "nick"),
                                (std::vector<std::string>{"洋洋爸爸", "静静", "Tom", "1班家长", "",
                                                          "小明妈妈", "小明妈妈"}));
                      EXPECT_EQ(list[0]["utype"], Value(1));
                      EXPECT_EQ(list[0]["icon"].text().size(), 24u);
                  }},
                 {"groups", "/v2/queryCtgList", Value(), 0,
                  [](const Value& a) {
                      const Value& list = a["data"]["list"];
                      // The teacher belongs to groups 501 and 504, listed in that order.
                      ASSERT_EQ(list.size(), 2u);
                      EXPECT_EQ(list[0]["id"], Value(501));
                      EXPECT_EQ(list[1]["id"], Value(504));
                      EXPECT_EQ(list[0]["name"], Value("三年级一班家长群"));
                      EXPECT_EQ(list[0]["type"], Value(3));
                      EXPECT_EQ(list[0]["icon"].text().size(), 24u);
                  }},
                 {"a teacher has no bound students", "/v2/get_stu_info", Value(), 5},
                 {"no session", "/v2/getContactList", Value(), 30, nullptr, true},
             });
    runCalls("13900000003", "parent03",
             {
                 {"bound students", "/v2/get_stu_info", Value(), 0,
                  [](const Value& a) {
                      // This answer puts its list under "info", not "data".
                      const Value& list = a["info"]["list"];
                      EXPECT_EQ(uids(list), (std::vector<std::int64_t>{10203, 10204}));
                      EXPECT_EQ(list[0]["xm"], Value("赵一鸣"));
                      EXPECT_EQ(list[0]["xjh"], Value("202302010001"));
                      EXPECT_EQ(list[0]["relation"], Value("母亲"));
                  }},
                 {"no session", "/v2/get_stu_info", Value(), 30, nullptr, true},
             });
}

TEST(StandinContacts, APersonRecordTellsTheRelationToTheCaller) {
    auto person = [](Value uid) { return withData(Value::object({{"uid", uid}})); };
    // Checks the relation code and whether the phone number "sjhm" is given. For example, a
    // stranger gets relation 0 with an empty number, while a friend also gets 0 but with the
    // number.
    auto relation = [](int expected, bool phone) {
        return [expected, phone](const Value& a) {
            EXPECT_EQ(a["data"]["info"]["relation"], Value(expected));
            EXPECT_EQ(a["data"]["info"]["sjhm"].text().empty(), !phone) << "the number only with a reason";
        };
    };
    // Besides the cases checked in detail, a group member is relation 1 and a friend, a stranger
    // and oneself are relation 0, with only the stranger lacking a number. An unknown uid is
    // answered 2 and a signed uid 400 with 90.
    runCalls("13900000001", "parent01",
             {
                 {"own child: bound", "/v2/GetWantUser", person(10201), 0,
                  [](const Value& a) {
                      const Value& d = a["data"];
                      EXPECT_EQ(d["uid"], Value(10201));
                      EXPECT_EQ(d["utype"], Value(4));
                      EXPECT_EQ(d["status"], Value(1));
                      const Value& info = d["info"];
                      // Relation 2 is the caller's own child. A student's record carries "xs" and
                      // no "js".
                      EXPECT_EQ(info["relation"], Value(2));
                      EXPECT_EQ(info["xm"], Value("刘小洋"));
                      EXPECT_EQ(info["nick"], Value("小洋"));
                      EXPECT_EQ(info["xbm"], Value(1));
                      EXPECT_EQ(info["utype"], Value(4));
                      EXPECT_EQ(info["xs"]["xx"]["xxmc"], Value("阳光实验小学"));
                      EXPECT_EQ(info["xs"]["bj"]["bjmc"], Value("三年级一班"));
                      EXPECT_FALSE(info.contains("js"));
                  }},
                 {"the child's teacher: shares a class", "/v2/GetWantUser", person(10002), 0,
                  [](const Value& a) {
                      // The teacher record carries "js" in place of "xs".
                      EXPECT_EQ(a["data"]["info"]["relation"], Value(1));
                      EXPECT_EQ(a["data"]["info"]["js"]["xx"]["xxmc"], Value("阳光实验小学"));
                  }},
                 {"a group member, as text", "/v2/GetWantUser", person("10102"), 0, relation(1, true)},
                 {"a friend of no class or group", "/v2/GetWantUser", person(10112), 0, relation(0, true)},
                 {"a stranger", "/v2/GetWantUser", person(10003), 0, relation(0, false)},
                 {"oneself", "/v2/GetWantUser", person(10101), 0, relation(0, true)},
                 {"nobody", "/v2/GetWantUser", person(1), 2},
                 {"uid with a sign", "/v2/GetWantUser", person("-1"), 90, nullptr, false, 400},
                 {"no session", "/v2/GetWantUser", person(10201), 30, nullptr, true},
             });
}

TEST(StandinContacts, DeletingAFriendEndsTheFriendshipOnBothSides) {
    RunningStandin s; // its own: the friendship goes away
    ASSERT_TRUE(s.start());
    const auto teacher = s.login("13800000001", "teach001");
    const auto parent = s.login("13900000002", "parent02");
    auto security = s.security();
    // Every removal is made by the teacher's session.
    auto remove = [&](const Value& uid) {
        return postJson(*security, "/v2/deleteFriendContact",
                        Value::object({{"ssid", teacher.ssid}, {"data", Value::object({{"uid", uid}})}}));
    };
    auto friendsOf = [&](const std::string& ssid) {
        return uids(
            postJson(*security, "/v2/getContactList", Value::object({{"ssid", ssid}})).body["data"]["list"]);
    };
    EXPECT_EQ(remove("10102").body["err"], Value(0)) << "the uid as the card sends it: a text";
    // The removed friend's list keeps only 10101, so the teacher is gone from that side too.
    EXPECT_EQ(friendsOf(parent.ssid), std::vector<std::int64_t>{10101});
    const auto left = friendsOf(teacher.ssid);
    // The teacher's own list no longer holds 10102.
    EXPECT_EQ(std::count(left.begin(), left.end(), 10102), 0);
    // A second removal of the same uid is answered 100 and an unknown uid 2, while a non-numeric
    // uid fails parsing with 400.
    EXPECT_EQ(remove(10102).body["err"], Value(100)) << "no longer friends";
    EXPECT_EQ(remove(1).body["err"], Value(2));
    EXPECT_EQ(remove("x").status, 400);
}

TEST(StandinContacts, FriendRequestsAndTheAccountLookUp) {
    // The seeded parent's requests: one received pending, one sent pending, one accepted, one refused.
    auto account = [](const char* a) { return withData(Value::object({{"account", a}})); };
    // Looking up a friend's account is answered 8, and a lookup that matches nobody 2. A request
    // already answered gives 3. A request never made, or one the caller sent itself (10003), gives
    // 2. Requesting a friend or oneself gives 8.
    runCalls(
        "13900000001", "parent01",
        {
            {"the requests", "/v2/getSendAndReceiveFriendRequest", Value(), 0,
             [](const Value& a) {
                 // "from" holds the requests the caller sent and "to" those received. Sent: 10003
                 // pending (authed 0) and 10113 refused (2). Received: 10111 pending (0) and 10112
                 // accepted (1).
                 const Value& sent = a["data"]["from"];
                 const Value& received = a["data"]["to"];
                 EXPECT_EQ(uids(sent), (std::vector<std::int64_t>{10003, 10113})) << "the other user's id";
                 EXPECT_EQ(uids(sent, "authed"), (std::vector<std::int64_t>{0, 2}));
                 EXPECT_EQ(uids(received), (std::vector<std::int64_t>{10111, 10112}));
                 EXPECT_EQ(uids(received, "authed"), (std::vector<std::int64_t>{0, 1}));
                 EXPECT_EQ(received[0]["nick"], Value("Tom"));
                 EXPECT_EQ(received[0]["time"], Value("2024-09-05 09:00:00"));
                 EXPECT_EQ(received[0]["icon"].text().size(), 24u);
             }},
            {"a stranger's account", "/v2/selectUserInfo", account("13800000003"), 0,
             [](const Value& a) {
                 EXPECT_EQ(a["data"]["uid"], Value(10003));
                 EXPECT_EQ(a["data"]["icon"].text().size(), 24u);
             }},
            {"a friend's account", "/v2/selectUserInfo", account("13800000001"), 8},
            {"the own account", "/v2/selectUserInfo", account("13900000001"), 0},
            {"no such account", "/v2/selectUserInfo", account("12 3"), 2},
            {"account as a number", "/v2/selectUserInfo", withData(Value::object({{"account", 123}})), 90,
             nullptr, false, 400},
            {"answering a request already answered", "/v2/checkFriendRequest",
             withData(Value::object({{"uid", 10112}, {"authed", 1}})), 3},
            {"answering a request never made", "/v2/checkFriendRequest",
             withData(Value::object({{"uid", 10002}, {"authed", 1}})), 2},
            {"answering one's own request", "/v2/checkFriendRequest",
             withData(Value::object({{"uid", 10003}, {"authed", 1}})), 2},
            // A number the service refuses is answered as the client reads it.
            {"authed 0", "/v2/checkFriendRequest", withData(Value::object({{"uid", 10111}, {"authed", 0}})),
             90},
            {"requesting a friend", "/v2/sendFriendRequest", withData(Value::object({{"uid", 10001}})), 8},
            {"requesting oneself", "/v2/sendFriendRequest", withData(Value::object({{"uid", 10101}})), 8},
            {"requesting nobody", "/v2/sendFriendRequest", withData(Value::object({{"uid", 1}})), 2},
            {"no session", "/v2/getSendAndReceiveFriendRequest", Value(), 30, nullptr, true},
        });
    // A caller with no requests at all is answered 5, not an empty list.
    runCalls("13900000014", "parent14", {{"no requests", "/v2/getSendAndReceiveFriendRequest", Value(), 5}});
}

TEST(StandinContacts, AnAcceptedRequestMakesFriendsOfBoth) {
    RunningStandin s; // its own: requests and friendships change
    ASSERT_TRUE(s.start());
    const auto parent = s.login("13900000015", "parent15");
    const auto teacher = s.login("13800000002", "teach002");
    auto security = s.security();
    // Returns only the answer's body, with the data wrapped and the given session set.
    auto call = [&](const std::string& ssid, const char* path, const Value& data) {
        return postJson(*security, path, Value::object({{"ssid", ssid}, {"data", data}})).body;
    };
    auto friendsOf = [&](const std::string& ssid) {
        return uids(call(ssid, "/v2/getContactList", Value())["data"]["list"]);
    };
    auto has = [](const std::vector<std::int64_t>& list, std::int64_t uid) {
        return std::find(list.begin(), list.end(), uid) != list.end();
    };
    EXPECT_EQ(call(parent.ssid, "/v2/sendFriendRequest", Value::object({{"uid", 10002}}))["err"], Value(0));
    const Value pending = call(teacher.ssid, "/v2/getSendAndReceiveFriendRequest", Value());
    // The teacher has exactly one received request, pending, from the parent's uid 10115.
    ASSERT_EQ(pending["data"]["to"].size(), 1u);
    EXPECT_EQ(pending["data"]["to"][0]["uid"], Value(10115));
    EXPECT_EQ(pending["data"]["to"][0]["authed"], Value(0));
    EXPECT_EQ(call(parent.ssid, "/v2/getSendAndReceiveFriendRequest", Value())["data"]["from"][0]["uid"],
              Value(10002));
    // A pending request alone makes no friendship.
    EXPECT_FALSE(has(friendsOf(parent.ssid), 10002)) << "not before the answer";

    EXPECT_EQ(
        call(teacher.ssid, "/v2/checkFriendRequest", Value::object({{"uid", 10115}, {"authed", 1}}))["err"],
        Value(0));
    // Acceptance with authed 1 adds each to the other's list.
    EXPECT_TRUE(has(friendsOf(parent.ssid), 10002));
    EXPECT_TRUE(has(friendsOf(teacher.ssid), 10115));
    EXPECT_EQ(call(teacher.ssid, "/v2/getSendAndReceiveFriendRequest", Value())["data"]["to"][0]["authed"],
              Value(1));
    // A new request to someone now a friend is answered 8.
    EXPECT_EQ(call(parent.ssid, "/v2/sendFriendRequest", Value::object({{"uid", 10002}}))["err"], Value(8));

    // A refusal makes no friends.
    EXPECT_EQ(call(parent.ssid, "/v2/sendFriendRequest", Value::object({{"uid", 10003}}))["err"], Value(0));
    // This teacher refuses the parent's second request with authed 2, the uid given as text.
    // Neither list gains the other.
    const auto other = s.login("13800000003", "teach003");
    EXPECT_EQ(
        call(other.ssid, "/v2/checkFriendRequest", Value::object({{"uid", "10115"}, {"authed", 2}}))["err"],
        Value(0));
    EXPECT_FALSE(has(friendsOf(parent.ssid), 10003));
    EXPECT_FALSE(has(friendsOf(other.ssid), 10115));
}

} // namespace
} // namespace standin::test
