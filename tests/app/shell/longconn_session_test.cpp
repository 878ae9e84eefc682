// The long connection through a whole session: the log-in screen, the application delegate
// and the main tab bar with its message home, against the fake security service and the fake
// socket, on the manual clock.

#include "common/longconn/socketDelegate.h"
#include "platform/foundation/Base64.h"
#include "shell/AppDelegate.h"
#include "shell/LastLoginRecord.h"
#include "tests/support/login_fixture.h"
#include "tests/support/longconn_fixture.h"

#include <functional>

using namespace school;

namespace login_test {
namespace {

using foundation::Data;

const std::string kDigest = crypto::md5Hex(kStudent.password);
const std::string kRenewedSsid = "ssid-renewed-80808080";

// The inner data of a 201 answer, sealed with the password key as the service seals it.
std::string sealed(const Value& payload) {
    const std::string key = crypto::md5Hex(kDigest);
    const std::string json = *foundation::json::write(payload);
    return foundation::base64::encode(crypto::AES128CBCOperation(crypto::Operation::Encrypt,
                                                                 Data(json.begin(), json.end()),
                                                                 key.substr(0, 16), key.substr(16, 16))
                                          .value_or(Data{}));
}

struct Written {
    long tag;
    Value envelope;
};

class SessionTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        start();
    }
    void TearDown() override {
        appDelegate.reset();
        LoginTest::TearDown();
    }

    // The launch's part of the long connection, then the log-in screen.
    void start() {
        foundation::Config config = AppConfig::current();
        config.socketHost = "127.0.0.1";
        config.socketPort = 8007;
        AppConfig::set(config);
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        showLoginScreen();
    }
    // A new start whose screen waits for the user: no automatic log-in from the record the
    // session before left.
    void startAnew() {
        appDelegate.reset();
        restartApp();
        ASSERT_TRUE(foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey));
        start();
    }

    // The frames written since the last call, opened as the far side opens them.
    std::vector<Written> takeWritten() {
        std::vector<Written> out;
        for (const auto& w : fake->written()) {
            if (w.data == Data{0x00}) continue; // a heartbeat
            auto envelope = longconn_test::openOutboundFrame(w.data);
            EXPECT_TRUE(envelope) << "a frame the far side cannot open";
            if (envelope) out.push_back({w.tag, *envelope});
            allWritten.push_back(w.data);
        }
        fake->clearWritten();
        return out;
    }
    void receive(const Value& envelope) {
        fake->receive(longconn_test::inboundEnvelope(envelope));
        settle();
    }
    // The log-in up to the authentication answer: the socket connected, the 444 answered.
    void logInAndAuthenticate() {
        manualLogin(kStudent);
        fake->acceptConnect();
        settle();
        receive(Value::object({{"code", 444}, {"err", -1}}));
        takeWritten();
    }

    std::shared_ptr<AppDelegate> appDelegate;
    std::vector<Data> allWritten;
};

TEST_F(SessionTest, AnEndedSessionIsAuthenticatedAgainOnTheSameConnection) {
    logInAndAuthenticate();
    const int connects = fake->connectCount();

    service.setAnswer("/v2/login", R"({"state":0,"info":{"ssid":")" + kRenewedSsid + R"(","uid":1001}})");
    receive(Value::object({{"code", 201}, {"err", 30}}));
    ASSERT_EQ(user->ssid(), kRenewedSsid);
    auto written = takeWritten();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].tag, 444);
    EXPECT_EQ(written[0].envelope["code"], Value(444));
    EXPECT_EQ(written[0].envelope["ssid"], Value(kRenewedSsid));
    EXPECT_EQ(fake->connectCount(), connects) << "the same connection";
    EXPECT_TRUE(fake->isConnected());

    // Its answer starts the unread pull, which now works.
    receive(Value::object({{"code", 444}, {"err", -1}}));
    written = takeWritten();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0].envelope["code"], Value(201));
    EXPECT_EQ(written[0].envelope["ssid"], Value(kRenewedSsid));
    const Value item = Value::object({{"msgId", 501},
                                      {"uid", 2001},
                                      {"xm", "刘洋"},
                                      {"content", "放学了吗"},
                                      {"msgType", 0},
                                      {"destId", kStudent.uid},
                                      {"sendTime", "2016-05-01 16:30:00"}});
    receive(
        Value::object({{"code", 201},
                       {"err", -1},
                       {"data", sealed(Value::object({{"list", Value::array({item})}, {"destType", 0}}))}}));
    auto rows = user->db->query("SELECT content FROM Msg WHERE msgid = 501");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0]["content"], Value("放学了吗"));
    EXPECT_EQ(user->unread().unreadCount, 1u);
}

TEST_F(SessionTest, WhatTheSessionHearsBeforeTheMainTabBarReachesIt) {
    const Value elsewhere = Value::object({{"code", 306}, {"err", 0}});
    const Value ended = Value::object({{"code", 201}, {"err", 30}});
    struct Case {
        const char* name;
        std::vector<Value> beforeLogIn;  // heard on the log-in screen before any log-in
        std::vector<Value> beforeTabBar; // heard between the authentication and the tab bar
        bool logsOut;
        bool logsInAgain;
    };
    const Case cases[] = {
        {"a log-in elsewhere", {}, {elsewhere}, true, false},
        {"an ended session", {}, {ended}, false, true},
        {"an ended session, then a log-in elsewhere", {}, {ended, elsewhere}, true, false},
        {"a log-in elsewhere, then an ended session", {}, {elsewhere, ended}, true, false},
        {"nothing", {}, {}, false, false},
        {"a log-in elsewhere before the log-in began", {elsewhere}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAnew();
        if (!c.beforeLogIn.empty()) {
            appDelegate->reconnectSocketService();
            fake->acceptConnect();
            for (const auto& e : c.beforeLogIn)
                receive(e);
        }
        // The user's record waits, as a slow answer does, while the connection is answered.
        http->hold("/v2/GetUserByUid");
        enterAndTapLogin(kStudent.account, kStudent.password);
        settle();
        if (!fake->isConnected()) fake->acceptConnect();
        receive(Value::object({{"code", 444}, {"err", -1}}));
        for (const auto& e : c.beforeTabBar)
            receive(e);
        ASSERT_FALSE(mainTabBar());
        service.setAnswer("/v2/login", R"({"state":0,"info":{"ssid":")" + kRenewedSsid + R"(","uid":1001}})");
        takeWritten();

        http->release();
        settle();
        driver->advance(0.4);
        if (c.logsOut) {
            EXPECT_EQ(nav->topViewController(), login);
            EXPECT_EQ(toastsOn(*window), std::vector<std::string>{"帐号已在其他地方登录"});
            EXPECT_EQ(service.count("/v2/logout"), 1u);
            EXPECT_TRUE(fake->isDisconnected());
            EXPECT_TRUE(user->ssid().empty());
        } else {
            EXPECT_TRUE(mainTabBar());
            EXPECT_EQ(service.count("/v2/logout"), 0u);
        }
        EXPECT_EQ(service.count("/v2/login"), c.logsInAgain ? 2u : 1u);
        if (c.logsInAgain) {
            EXPECT_EQ(user->ssid(), kRenewedSsid);
            const auto written = takeWritten();
            EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const Written& w) {
                return w.tag == 444 && w.envelope["ssid"] == Value(kRenewedSsid);
            }));
        }
    }
}

TEST_F(SessionTest, NoLineOfTheLongConnectionShowsASecret) {
    user->connection().networkStatus = 2;
    logInAndAuthenticate();
    const std::string firstSsid = FakeService::ssidOf(kStudent);
    driver->advance(AppDelegate::kHeartBeatInterval);

    // An ended session and its silent re-login, the pull after it, and a new connection.
    service.setAnswer("/v2/login", R"({"state":0,"info":{"ssid":")" + kRenewedSsid + R"(","uid":1001}})");
    receive(Value::object({{"code", 201}, {"err", 30}}));
    receive(Value::object({{"code", 444}, {"err", -1}}));
    receive(Value::object({{"code", 201},
                           {"err", -1},
                           {"data", sealed(Value::object({{"list", Value::array({})}, {"destType", 0}}))}}));
    receive(Value::object({{"code", 202}, {"err", -1}}));
    appDelegate->reconnectSocketService();
    fake->acceptConnect();
    receive(Value::object({{"code", 444}, {"err", -1}}));
    takeWritten();
    ASSERT_GE(allWritten.size(), 4u);

    const std::string passPhrase = AppConfig::current().socketPassPhrase;
    std::vector<std::string> secrets = {firstSsid, kRenewedSsid, kDigest, crypto::md5Hex(kDigest),
                                        passPhrase};
    for (const Data& frame : allWritten) {
        // Neither the frame's bytes as the log would show them nor its Base64 text.
        secrets.push_back(Value(Data(frame.begin(), frame.begin() + 8)).describe().substr(0, 18));
        secrets.push_back(std::string(frame.begin() + 1, frame.begin() + 25));
    }
    std::lock_guard lock(logMutex);
    ASSERT_GT(logLines.size(), 50u);
    for (const auto& line : logLines)
        for (const auto& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << "\"" << secret << "\" in: " << line;
}

} // namespace
} // namespace login_test
