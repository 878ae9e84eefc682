// A signed-in user's account: the password change (and the long connection's key after it),
// feedback with its admin list, log-out, and the help page.

#include "StandinTestSupport.h"
#include "long_connection_fixture.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// Header sent with every admin call in this file; the feedback test shows the same call without it
// answered with 401.
const httplib::Headers kToken{{"X-Admin-Token", kAdminToken}};

TEST(StandinAccount, APasswordChangeTakesEffectForLogInAndTheLongConnection) {
    TempDir dir;
    Settings settings = testSettings(dir.path);
    // The long-connection client and the service must share this pass phrase. The end of this test
    // also opens payloads with a key built from the new password.
    settings.socketPassPhrase = lc_test::kPassPhrase;
    RunningStandin s(settings);
    ASSERT_TRUE(s.start());
    const auto session = s.login("13900000002", "parent02");
    core::RunLoop loop;
    // Connects to the service's own socket port, narrowed to the client's 16-bit port type.
    lc_test::Client link(loop, static_cast<std::uint16_t>(s.service.ports().socket));
    link.logIn(session.ssid);

    auto security = s.security();
    // Sends both passwords as MD5 hex digests along with the session. It is used both for the
    // refusals and for the change that succeeds.
    auto change = [&](const std::string& oldPassword, const std::string& newPassword) {
        return postJson(*security, "/v2/updatePswOnline",
                        Value::object({{"oldpassword", crypto::md5Hex(oldPassword)},
                                       {"password", crypto::md5Hex(newPassword)},
                                       {"ssid", session.ssid}}));
    };
    struct Case {
        const char* name;
        Answer answer;
        int status, state;
    };
    Value notDigests =
        Value::object({{"oldpassword", "parent02"}, {"password", "newpass"}, {"ssid", session.ssid}});
    // Each answer is fetched while the array is built, so all three requests run before any check.
    // None of them may change the password: the later successful change still gives parent02 as
    // the old one.
    const Case refusals[] = {
        {"a wrong old password", change("parent0", "newpass1"), 200, 7},
        {"texts instead of digests", postJson(*security, "/v2/updatePswOnline", notDigests), 400, 90},
        {"no session",
         postJson(
             *security, "/v2/updatePswOnline",
             Value::object({{"oldpassword", crypto::md5Hex("parent02")}, {"password", crypto::md5Hex("x")}})),
         200, 30},
    };
    for (const auto& c : refusals) {
        EXPECT_EQ(c.answer.status, c.status) << c.name << " " << c.answer.raw;
        EXPECT_EQ(c.answer.body["state"], Value(c.state)) << c.name;
    }
    // Refusals change nothing; this phone's session and another's live on, the other one now
    // holding the long connection.
    const auto other = s.login("13900000002", "parent02");
    ASSERT_FALSE(other.ssid.empty());
    // A second session of the same account logs in on the long connection, and the first link is
    // then sent code 306.
    lc_test::Client otherLink(loop, static_cast<std::uint16_t>(s.service.ports().socket));
    otherLink.logIn(other.ssid);
    EXPECT_EQ(link.next()["code"], Value(306));

    // 13 and 14 come only on demand.
    auto admin = s.admin();
    // Each injected fault has no count and is used up by the single change that follows it. Those
    // changes also leave the password as it was; otherwise the change below, with parent02 as the
    // old password, would be refused.
    for (int state : {13, 14}) {
        ASSERT_EQ(postJson(*admin, "/admin/fault",
                           Value::object({{"path", "/v2/updatePswOnline"}, {"err", state}}), kToken)
                      .body["err"],
                  Value(0));
        EXPECT_EQ(change("parent02", "newpass1").body, Value::object({{"state", state}}));
    }

    // Only this call changes the password.
    ASSERT_EQ(change("parent02", "newpass1").body, Value::object({{"state", 0}}));
    EXPECT_TRUE(s.login("13900000002", "parent02").ssid.empty()) << "the old password no longer logs in";
    EXPECT_FALSE(s.login("13900000002", "newpass1").ssid.empty());

    // Whoever held the old password loses the other session, over HTTP and the long connection.
    const auto userErr = [&](const std::string& ssid) {
        // Asks for the user's own record under the given session. Err 30 is what an ended session
        // gets throughout these tests.
        return postJson(*security, "/v2/GetUserByUid",
                        Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", session.uid}})}}))
            .body["err"];
    };
    EXPECT_EQ(userErr(other.ssid), Value(30));
    EXPECT_EQ(userErr(session.ssid), Value(0)) << "the session that changed it stays";
    const lc_test::TestUser old{session.uid, "陈静", "parent02", other.ssid};
    // A request made with the old password's key on the ended session is answered with err 30.
    otherLink.send(lc_test::Client::request(201, old, Value::object({{"msgId", 0}, {"destType", 0}})));
    EXPECT_EQ(otherLink.next()["err"], Value(30));
    // Logs the first link in again, because it lost the long connection to the other session
    // above. The push below needs this link to hold it.
    link.logIn(session.ssid);

    // The session's long connection now speaks the new password's key, both ways.
    const lc_test::TestUser renewed{session.uid, "陈静", "newpass1", session.ssid};
    // Pushes code 605 to the user through the admin interface. The link can read the type 1 item
    // only by opening the payload with the new password's key.
    ASSERT_EQ(postJson(*admin, "/admin/push",
                       Value::object({{"uid", session.uid},
                                      {"code", 605},
                                      {"data", Value::array({Value::object({{"type", 1}})})}}),
                       kToken)
                  .body["err"],
              Value(0));
    EXPECT_EQ(lc_test::openPayload(link.next()["data"], renewed)[0]["type"], Value(1));
    // The other direction: a request sealed with the new key gets an answer whose payload opens
    // with the same key. This request's answer carries err -1 and a list array.
    link.send(lc_test::Client::request(201, renewed, Value::object({{"msgId", 0}, {"destType", 0}})));
    const Value page = link.next();
    EXPECT_EQ(page["err"], Value(-1));
    EXPECT_TRUE(lc_test::openPayload(page["data"], renewed)["list"].isArray());
}

TEST(StandinAccount, FeedbackIsKeptForTheAdminAndLogOutEndsTheSession) {
    RunningStandin s; // its own: the feedback list is counted
    ASSERT_TRUE(s.start());
    const auto session = s.login("13900000001", "parent01");
    auto security = s.security();
    auto feedback = [&](const std::string& ssid, const Value& data) {
        return postJson(*security, "/v2/feedback", Value::object({{"ssid", ssid}, {"data", data}}));
    };
    const Value sent = Value::object({{"content", "  希望增加作业提醒  "}, {"hash", crypto::md5Hex("x")}});
    EXPECT_EQ(feedback(session.ssid, sent).body, Value::object({{"err", 0}}));
    // Malformed: HTTP 400; a feedback the service refuses: the code the client reads.
    const std::pair<Answer, int> refusals[] = {
        {feedback(session.ssid, Value::object({{"hash", "h"}})), 400},
        {feedback(session.ssid, Value::object({{"content", std::string(5000, 'x')}, {"hash", "h"}})), 200},
    };
    for (const auto& [a, status] : refusals) {
        EXPECT_EQ(a.status, status) << a.raw;
        EXPECT_EQ(a.body["err"], Value(90));
    }

    auto admin = s.admin();
    // The list holds one entry after three sends, so neither refused feedback was kept.
    const Value list = postJson(*admin, "/admin/feedback", Value::object({}), kToken).body["list"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["content"], Value("  希望增加作业提醒  ")) << "as typed";
    EXPECT_EQ(list[0]["account"], Value("13900000001"));
    EXPECT_EQ(list[0]["hash"], sent["hash"]);
    // Only the length of the stored time is checked (19 characters), not its value.
    EXPECT_EQ(list[0]["time"].text().size(), 19u);
    EXPECT_EQ(postJson(*admin, "/admin/feedback", Value::object({})).status, 401);

    // After log-out the session cannot send feedback. A second log-out of the same session is
    // refused with err 30 rather than succeeding again.
    ASSERT_EQ(postJson(*security, "/v2/logout", Value::object({{"ssid", session.ssid}})).body["err"],
              Value(0));
    EXPECT_EQ(feedback(session.ssid, sent).body["err"], Value(30)) << "the session has ended";
    EXPECT_EQ(postJson(*security, "/v2/logout", Value::object({{"ssid", session.ssid}})).body["err"],
              Value(30));
}

TEST(StandinAccount, TheHelpPageIsServedAsIs) {
    // Uses the shared service because this test only reads.
    auto& s = sharedStandin();
    auto api = s.http();
    auto page = api->Get("/phone/help/help.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("使用帮助"), std::string::npos);
}

} // namespace
} // namespace standin::test
