// The stand-in as a whole: sessions made over HTTPS authenticate the long connection, chat
// messages go through the store, and the admin and "/logout" reach open connections.

#include "StandinTestSupport.h"
#include "long_connection_fixture.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

TEST(StandinWhole, HttpSessionsCarryTheLongConnectionThroughTheStore) {
    TempDir dir;
    Settings settings = testSettings(dir.path);
    settings.socketPassPhrase = lc_test::kPassPhrase;
    RunningStandin s(settings);
    ASSERT_TRUE(s.start());

    const auto teacherSession = s.login("13800000001", "teach001");
    const auto parentSession = s.login("13900000001", "parent01");
    ASSERT_FALSE(teacherSession.ssid.empty());
    ASSERT_FALSE(parentSession.ssid.empty());
    const lc_test::TestUser teacher{teacherSession.uid, "王丽", "teach001", teacherSession.ssid};
    const lc_test::TestUser parent{parentSession.uid, "刘洋", "parent01", parentSession.ssid};

    core::RunLoop loop;
    const auto port = static_cast<std::uint16_t>(s.service.ports().socket);
    lc_test::Client teacherLink(loop, port);
    lc_test::Client parentLink(loop, port);
    teacherLink.logIn(teacher.ssid);
    parentLink.logIn(parent.ssid);

    // A chat message is stored and handed to the recipient at once, with the sender's name.
    teacherLink.send(lc_test::Client::request(
        200, teacher,
        Value::object({{"destId", parent.id}, {"destType", 0}, {"content", "明天见"}, {"hash", "h1"}})));
    const Value sent = teacherLink.next();
    ASSERT_EQ(sent["code"].intValue(), 200);
    ASSERT_EQ(sent["err"].intValue(), -1);
    const Value ack = lc_test::openPayload(sent["data"], teacher);
    EXPECT_EQ(ack["hash"], Value("h1"));
    const Value delivered = parentLink.next();
    ASSERT_EQ(delivered["code"].intValue(), 201);
    const Value page = lc_test::openPayload(delivered["data"], parent);
    ASSERT_EQ(page["list"].size(), 1u);
    EXPECT_EQ(page["list"][0]["content"], Value("明天见"));
    EXPECT_EQ(page["list"][0]["xm"], Value("王丽"));
    EXPECT_EQ(page["list"][0]["msgId"].integerValue(), ack["msgId"].integerValue());
    const auto pending = s.service.store().withDatabase([&](foundation::Database& db) {
        return db.query("SELECT delivered FROM deliveries WHERE recipient=?",
                        {static_cast<long long>(parent.id)});
    });
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 1u);

    // The admin's push reaches the parent's connection, enciphered with the parent's key.
    auto admin = s.admin();
    const httplib::Headers token{{"X-Admin-Token", kAdminToken}};
    const Value notices =
        Value::array({Value::object({{"id", 9100}, {"category", 3}, {"title", "停课通知"}})});
    EXPECT_EQ(postJson(*admin, "/admin/push",
                       Value::object({{"uid", parent.id}, {"code", 604}, {"data", notices}}), token)
                  .body["err"],
              Value(0));
    const Value pushed = parentLink.next();
    ASSERT_EQ(pushed["code"].intValue(), 604);
    EXPECT_EQ(lc_test::openPayload(pushed["data"], parent), notices);

    // After "/logout" the session no longer carries requests on the connection.
    auto security = s.security();
    EXPECT_EQ(postJson(*security, "/v2/logout", Value::object({{"ssid", parent.ssid}})).body["err"],
              Value(0));
    parentLink.send(lc_test::Client::request(201, parent, Value::object({{"destType", 0}})));
    EXPECT_EQ(parentLink.next()["err"].intValue(), 30);
}

} // namespace
} // namespace standin::test
