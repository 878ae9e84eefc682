// Log-in, the user's record, log-out and device registration on the security server.

#include "StandinTestSupport.h"

#include <gtest/gtest.h>
#include <map>

namespace standin::test {
namespace {

using foundation::Value;

TEST(StandinLogin, AnswersEachStateOfTheLogIn) {
    auto& s = sharedStandin();
    struct Case {
        const char* account;
        const char* password;
        int state;
    };
    // Each account with its expected log-in state. A disabled account is refused with 11 even
    // though its password is right.
    const Case cases[] = {
        {"13800000001", "teach001", 0},  // teacher, mobile number
        {"202301010001", "stu0101", 0},  // student, student number
        {"13800000001", "teach002", 9},  // wrong password
        {"13811112222", "teach001", 10}, // unknown account
        {"13900000009", "parent09", 11}, // disabled account, right password
    };
    for (const auto& c : cases) {
        // A fresh client for each case, so no connection state carries over between log-ins.
        auto client = s.security();
        const Answer a =
            postJson(*client, "/v2/login",
                     Value::object({{"account", c.account}, {"password", crypto::md5Hex(c.password)}}));
        SCOPED_TRACE(c.account);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["state"], Value(c.state));
        if (c.state == 0) {
            // A successful log-in returns a 32-character session id and a positive uid.
            EXPECT_EQ(a.body["info"]["ssid"].text().size(), 32u);
            EXPECT_GT(a.body["info"]["uid"].integerValue(), 0);
        } else {
            // Refused log-ins carry no "info" member at all, rather than an empty one.
            EXPECT_FALSE(a.body.contains("info"));
        }
    }
}

TEST(StandinLogin, EachLogInMakesItsOwnSession) {
    auto& s = sharedStandin();
    const auto first = s.login("13900000001", "parent01");
    // Logging in again does not return or replace the first session: the ssids differ and the uid
    // is the same.
    const auto second = s.login("13900000001", "parent01");
    ASSERT_FALSE(first.ssid.empty());
    EXPECT_NE(first.ssid, second.ssid);
    EXPECT_EQ(first.uid, second.uid);
}

TEST(StandinUser, GivesTheSeededRecordOfTheUser) {
    auto& s = sharedStandin();
    const auto session = s.login("13900000001", "parent01");
    ASSERT_FALSE(session.ssid.empty());
    auto client = s.security();
    // The user id travels as a number or as its text; both name the same user.
    for (const Value& uid :
         {Value(static_cast<long long>(session.uid)), Value(std::to_string(session.uid))}) {
        const Answer a =
            postJson(*client, "/v2/GetUserByUid",
                     Value::object({{"ssid", session.ssid}, {"data", Value::object({{"uid", uid}})}}));
        EXPECT_EQ(a.body["err"], Value(0));
        const Value& d = a.body["data"];
        EXPECT_EQ(d["uid"].integerValue(), session.uid);
        EXPECT_EQ(d["xm"], Value("刘洋"));
        EXPECT_EQ(d["nick"], Value("洋洋爸爸"));
        EXPECT_EQ(d["sjhm"], Value("13900000001"));
        EXPECT_EQ(d["xbm"], Value(1));
        EXPECT_EQ(d["utype"], Value(1));
        // Icons are checked only for the form of a file key, not for a particular key.
        EXPECT_TRUE(Store::isFileKey(d["icon"].stringValue()));
        EXPECT_TRUE(Store::isFileKey(d["topIcon"].stringValue()));
    }
}

TEST(StandinUser, GivesAnEmptyCoverForAUserWithoutOneAndRefusesUnknownUsers) {
    auto& s = sharedStandin();
    const auto session = s.login("202301010001", "stu0101");
    auto client = s.security();
    Answer a =
        postJson(*client, "/v2/GetUserByUid",
                 Value::object({{"ssid", session.ssid}, {"data", Value::object({{"uid", session.uid}})}}));
    EXPECT_EQ(a.body["err"], Value(0));
    EXPECT_EQ(a.body["data"]["utype"], Value(4));
    // A user without a cover gets an empty string rather than a missing or null field.
    EXPECT_EQ(a.body["data"]["topIcon"], Value(""));

    a = postJson(*client, "/v2/GetUserByUid",
                 Value::object({{"ssid", session.ssid}, {"data", Value::object({{"uid", 1}})}}));
    // An unknown uid is refused with err 2, the same code the admin chat uses for unknown users.
    EXPECT_EQ(a.body["err"], Value(2));
}

TEST(StandinSession, AnInvalidSessionGetsTheInvalidSessionCode) {
    auto& s = sharedStandin();
    const auto session = s.login("13800000002", "teach002");
    ASSERT_FALSE(session.ssid.empty());
    auto client = s.security();
    const Value data = Value::object({{"uid", session.uid}});

    // Log-out ends the session; every later use of it is refused like one never made.
    EXPECT_EQ(postJson(*client, "/v2/logout", Value::object({{"ssid", session.ssid}})).body["err"], Value(0));
    // Four ways to name no live session; each must get HTTP 200 with err 30, not an HTTP error.
    const Value bodies[] = {
        Value::object({{"data", data}}),                                               // no session id
        Value::object({{"ssid", ""}, {"data", data}}),                                 // empty
        Value::object({{"ssid", "0123456789abcdef0123456789abcdef"}, {"data", data}}), // never made
        Value::object({{"ssid", session.ssid}, {"data", data}}),                       // logged out
    };
    for (const auto& body : bodies) {
        const Answer a = postJson(*client, "/v2/GetUserByUid", body);
        EXPECT_EQ(a.status, 200) << a.raw;
        EXPECT_EQ(a.body["err"], Value(30)) << a.raw;
    }
    // Logging out again with the ended session is itself refused with 30.
    EXPECT_EQ(postJson(*client, "/v2/logout", Value::object({{"ssid", session.ssid}})).body["err"],
              Value(30));
}

// Every registration in the device test uses this same fixed deviceID, so the rows can only differ
// by uid and token.
Value deviceFields(const std::string& token) {
    return Value::object({{"systemType", 1},
                          {"version", "1.0"},
                          {"deviceToken", token},
                          {"deviceID", "6F1C2D3E-0000-4000-8000-000000000001"},
                          {"systemVersion", "12.0"},
                          {"deviceModel", "Linux"}});
}

// A device's row belongs to the user whose session registered it: neither a token upload
// without a session nor another user naming the same device id can take it over.
TEST(StandinDevice, RegistersTheDeviceForTheSessionsUserOnly) {
    auto& s = sharedStandin();
    const auto owner = s.login("13800000003", "teach003");
    const auto other = s.login("202302010001", "stu0201");
    auto security = s.security();
    // /v2/pushVersion answers in "status" rather than "err", and on success the body holds nothing
    // else.
    EXPECT_EQ(postJson(*security, "/v2/pushVersion",
                       Value::object({{"ssid", owner.ssid}, {"data", deviceFields("owner-token")}}))
                  .body,
              Value::object({{"status", 0}}));
    // "/pushVersion" names a missing session with its own code, 7.
    EXPECT_EQ(
        postJson(*security, "/v2/pushVersion", Value::object({{"ssid", "nope"}, {"data", deviceFields("x")}}))
            .body["status"],
        Value(7));
    EXPECT_EQ(postJson(*security, "/v2/pushVersion",
                       Value::object({{"ssid", other.ssid}, {"data", deviceFields("other-token")}}))
                  .body["status"],
              Value(0));
    auto api = s.http();
    const Value deviceBody =
        Value::object({{"version", 205}, {"type", 1}, {"data", deviceFields("anonymous-token")}});
    // /v2/app/putToken on the HTTP server takes no session; its row is the one stored under uid 0.
    EXPECT_EQ(postJson(*api, "/v2/app/putToken", deviceBody).body["err"], Value(0));

    // Reads the devices table directly through the store's database for the shared deviceID.
    const auto rows = s.service.store().withDatabase([](foundation::Database& db) {
        return db.query("SELECT uid, deviceToken FROM devices WHERE deviceID=? ORDER BY uid",
                        {"6F1C2D3E-0000-4000-8000-000000000001"});
    });
    ASSERT_TRUE(rows);
    std::map<std::int64_t, std::string> tokens;
    for (const auto& r : *rows)
        tokens[r["uid"].integerValue()] = r["deviceToken"].stringValue();
    // Three rows for one device id: each registration kept its own row under its own uid, and no
    // upload replaced another's token.
    EXPECT_EQ(tokens, (std::map<std::int64_t, std::string>{
                          {0, "anonymous-token"}, {owner.uid, "owner-token"}, {other.uid, "other-token"}}));
}

} // namespace
} // namespace standin::test
