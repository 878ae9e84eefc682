// The admin interface: guarded by its token; expiring sessions and HTTP faults.

#include "StandinTestSupport.h"
#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// The four wrong headers are: none, an empty value, a different token, and the right token with
// one extra character. So the token must match exactly, not just by prefix.
TEST(StandinAdmin, RefusesRequestsWithoutTheToken) {
    auto& s = sharedStandin();
    auto admin = s.admin();
    const httplib::Headers wrongs[] = {{},
                                       {{"X-Admin-Token", ""}},
                                       {{"X-Admin-Token", "test-admin-token-012345678"}},
                                       {{"X-Admin-Token", std::string(kAdminToken) + "0"}}};
    for (const auto& headers : wrongs)
        for (const char* path : {"/admin/version", "/admin/expireSession", "/admin/push", "/admin/fault"}) {
            // Had /admin/version accepted any of these 16 requests (4 headers times 4 paths), its
            // status 0 would show in the version check at the end, which still answers 1.
            const Answer a = postJson(*admin, path, Value::object({{"status", 0}, {"uid", 10001}}), headers);
            EXPECT_EQ(a.status, 401) << path;
            EXPECT_EQ(a.body["err"], Value(1)) << path;
        }
    // Nothing changed.
    auto api = s.http();
    // An ordinary version-check body, used only to read the current status.
    const Value device = Value::object({{"version", 1},
                                        {"type", 1},
                                        {"data", Value::object({{"systemType", 1},
                                                                {"version", "1"},
                                                                {"deviceToken", ""},
                                                                {"deviceID", "D"},
                                                                {"systemVersion", "1"},
                                                                {"deviceModel", "M"}})}});
    EXPECT_EQ(postJson(*api, "/v2/app/version", device).body["status"], Value(1));
}

TEST(StandinAdmin, AnExpiredSessionIsRefusedEverywhere) {
    auto& s = sharedStandin();
    const auto session = s.login("13900000002", "parent02");
    // Two logins of the same account give two sessions, so expiring one session can be told apart
    // from expiring the user.
    const auto other = s.login("13900000002", "parent02");
    auto admin = s.admin();
    const httplib::Headers token{{"X-Admin-Token", kAdminToken}};
    // Expiring by ssid reports exactly one session ended.
    const Answer a = postJson(*admin, "/admin/expireSession", Value::object({{"ssid", session.ssid}}), token);
    EXPECT_EQ(a.body, Value::object({{"err", 0}, {"expired", 1}}));

    auto security = s.security();
    auto userOf = [&](const std::string& ssid) {
        return postJson(*security, "/v2/GetUserByUid",
                        Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", session.uid}})}}))
            .body["err"];
    };
    EXPECT_EQ(userOf(session.ssid), Value(30));
    EXPECT_EQ(userOf(other.ssid), Value(0)); // the user's other session lives on
    auto files = s.files();
    // The file server takes the session as Basic credentials with user name ssid. The expired
    // session is refused there as well.
    auto r = files->Get("/0123456789abcdef01234567",
                        {{"Authorization", "Basic " + foundation::base64::encode("ssid:" + session.ssid)}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);

    // By user: every session of the user ends.
    EXPECT_EQ(postJson(*admin, "/admin/expireSession", Value::object({{"uid", session.uid}}), token)
                  .body["expired"],
              Value(1));
    // Expiring by uid reports 1 because only the other session was still alive. That session now
    // gets err 30 too.
    EXPECT_EQ(userOf(other.ssid), Value(30));
}

TEST(StandinAdmin, HttpFaultsChangeTheNextAnswersOfAPath) {
    RunningStandin s; // its own: pending faults would disturb other tests
    ASSERT_TRUE(s.start());
    auto admin = s.admin();
    const httplib::Headers token{{"X-Admin-Token", kAdminToken}};
    // Err 11 with count 2: exactly the next two logins answer {state: 11} alone, and the third
    // logs in normally.
    ASSERT_EQ(postJson(*admin, "/admin/fault",
                       Value::object({{"path", "/v2/login"}, {"err", 11}, {"count", 2}}), token)
                  .body["err"],
              Value(0));
    const Value login = Value::object({{"account", "13800000001"}, {"password", crypto::md5Hex("teach001")}});
    auto security = s.security();
    EXPECT_EQ(postJson(*security, "/v2/login", login).body, Value::object({{"state", 11}}));
    EXPECT_EQ(postJson(*security, "/v2/login", login).body, Value::object({{"state", 11}}));
    EXPECT_EQ(postJson(*security, "/v2/login", login).body["state"], Value(0));

    // A server gone away: the connection ends without an answer, for the count or until the
    // faults are cleared; other paths answer meanwhile.
    ASSERT_EQ(postJson(*admin, "/admin/fault",
                       Value::object({{"path", "/v2/login"}, {"drop", true}, {"count", 1000}}), token)
                  .body["err"],
              Value(0));
    // With drop set, the connection closes without an answer, so httplib reports status 0 and an
    // error. Count 1000 keeps it dropping until the clear below.
    for (int i = 0; i < 2; ++i) {
        const Answer dropped = postJson(*security, "/v2/login", login);
        EXPECT_EQ(dropped.status, 0) << dropped.raw;
        EXPECT_NE(dropped.error, httplib::Error::Success);
    }
    EXPECT_NE(postJson(*security, "/v2/sms", Value::object({})).status, 0) << "another path answers";
    // clearFaults removes the drop fault before its count runs out.
    ASSERT_EQ(postJson(*admin, "/admin/clearFaults", Value::object({}), token).status, 200);
    EXPECT_EQ(postJson(*security, "/v2/login", login).body["state"], Value(0));
    // Both are refused with 400: drop given as a number instead of a boolean, and drop combined
    // with err.
    for (const Value& wrong : {Value::object({{"path", "/v2/login"}, {"drop", 1}}),
                               Value::object({{"path", "/v2/login"}, {"drop", true}, {"err", 9}})})
        EXPECT_EQ(postJson(*admin, "/admin/fault", wrong, token).status, 400);

    // A delayed answer outlasts a client that waits less.
    ASSERT_EQ(
        postJson(*admin, "/admin/fault", Value::object({{"path", "/v2/login"}, {"delaySeconds", 30}}), token)
            .body["err"],
        Value(0));
    // A one-second read timeout against the 30-second delay makes the client give up with a read
    // error.
    security->set_read_timeout(1);
    EXPECT_EQ(postJson(*security, "/v2/login", login).error, httplib::Error::Read);
    // Stopping does not wait the delay out.
    s.service.stop();
}

TEST(StandinAdmin, SocketActionsNeedAUserWhoIsOnline) {
    auto& s = sharedStandin();
    auto admin = s.admin();
    const httplib::Headers token{{"X-Admin-Token", kAdminToken}};
    // Each row pairs an admin path with its body. Uid 10109 is not online in the shared service,
    // so all three answer 409 with err 2.
    const Value actions[][2] = {
        {Value("/admin/push"), Value::object({{"uid", 10109}, {"code", 604}, {"data", Value::array({})}})},
        {Value("/admin/send"), Value::object({{"uid", 10109}, {"code", 445}})},
        {Value("/admin/loggedInElsewhere"), Value::object({{"uid", 10109}})},
    };
    for (const auto& action : actions) {
        const Answer a = postJson(*admin, action[0].text(), action[1], token);
        EXPECT_EQ(a.status, 409) << a.raw;
        EXPECT_EQ(a.body["err"], Value(2)) << a.raw;
    }
}

} // namespace
} // namespace standin::test
