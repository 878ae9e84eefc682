// The long connection against the stand-in over loopback: a log-in over HTTPS with the test
// CA, the socket authenticated with the session id, heartbeats on the manual clock, and the
// ways the connection heals (445, a restarted service, an ended session) or is told of a
// log-in elsewhere. Socket and HTTP I/O run for real through runUntil; only the heartbeat
// timer waits for loop.advance().

#include "common/longconn/SocketShared.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/e2e_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>

using namespace school;

namespace {

using foundation::Value;

constexpr const char* kAccount = "13800000001";
constexpr const char* kPassword = "teach001";

class LongConnE2E : public school::test::E2ETest {
protected:
    LongConnE2E() : E2ETest(Screens::None) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        listen({"201getUnreadMsgSuc", "relogin", "didConnectToHost", "againGetBannerPic"});
    }

    // What the log-in road leaves in the session, with the main tab bar showing.
    void logInAndConnect() {
        const Session session = sessionFor(kAccount, kPassword);
        ASSERT_FALSE(session.ssid.empty());
        user->setSsid(session.ssid);
        user->identity().uid = session.uid;
        user->identity().account = kAccount;
        user->setPassword(crypto::md5Hex(std::string(kPassword)));
        user->connection().networkStatus = 2;
        user->connection().isKeepOnline = true;
        foundation::NotificationCenter::defaultCenter().post("reconnectSocket");
        ASSERT_TRUE(waitFor("444Authentication", 1));
        EXPECT_EQ(user->connection().err.intValue(), -1);
        uid = foundation::integerValueOfText(user->identity().uid);
    }

    bool waitFor(const std::string& name, std::size_t n) {
        return loop.runUntil([&] { return count(name) >= n; }, kWait);
    }
    std::size_t logCount(const std::string& line) {
        std::lock_guard lock(logMutex);
        return static_cast<std::size_t>(std::count(logLines.begin(), logLines.end(), line));
    }
    bool online() {
        const auto users = service->longConnection()->onlineUsers();
        return !users.empty();
    }

    // A request as the message home sends it: the unread pull of one destination type.
    void requestUnread() {
        const Value envelope =
            Value::object({{"code", 201},
                           {"ssid", user->ssid()},
                           {"data", Util::encDataWithPswDic(Value::object({{"destType", 0}}))}});
        auto socket = SocketShared::sharedSocket();
        socket->writeData(Util::encDataWithDic(envelope), net::SocketClient::kNoTimeout, 201);
        socket->readData(net::SocketClient::kNoTimeout, 201);
    }

    std::int64_t uid = 0;
};

TEST_F(LongConnE2E, AuthenticatesAndSendsAHeartBeatEveryTenSeconds) {
    logInAndConnect();
    EXPECT_TRUE(user->connection().isOnline);
    EXPECT_TRUE(online());

    const std::string heartBeatWritten = "socketDelagate--已发送信息tag：0";
    loop.advance(core::seconds(9.9));
    loop.runUntilIdle();
    EXPECT_EQ(logCount(heartBeatWritten), 0u);
    for (std::size_t beats = 1; beats <= 3; ++beats) {
        loop.advance(beats == 1 ? core::seconds(0.1) : core::seconds(10));
        ASSERT_TRUE(loop.runUntil([&] { return logCount(heartBeatWritten) == beats; }, kWait));
    }
    // The same connection all along: the service saw no new authentication.
    EXPECT_EQ(count("444Authentication"), 1u);
    EXPECT_TRUE(online());
}

TEST_F(LongConnE2E, AGarbledFrameIsDroppedAndTheConnectionStays) {
    logInAndConnect();
    standin::LongConnectionFault garble;
    garble.kind = standin::LongConnectionFault::Kind::Garble;
    garble.code = 201;
    ASSERT_TRUE(service->longConnection()->injectFault(garble));

    requestUnread();
    ASSERT_TRUE(loop.runUntil([&] { return logCount("socketDelagate--decJsonData是空的") == 1; }, kWait));
    EXPECT_EQ(count("201getUnreadMsgSuc"), 0u);

    requestUnread();
    ASSERT_TRUE(waitFor("201getUnreadMsgSuc", 1));
    EXPECT_EQ(user->connection().err.intValue(), -1);
    EXPECT_EQ(count("444Authentication"), 1u);
    EXPECT_TRUE(user->connection().isOnline);
}

TEST_F(LongConnE2E, TheServiceAskingForANewConnectionGetsOne) {
    logInAndConnect();
    ASSERT_TRUE(service->longConnection()->sendSignal(uid, 445));
    ASSERT_TRUE(waitFor("444Authentication", 2));
    EXPECT_EQ(user->connection().err.intValue(), -1);
    EXPECT_EQ(count("didConnectToHost"), 2u);
    ASSERT_TRUE(loop.runUntil([&] { return online(); }, kWait));
}

TEST_F(LongConnE2E, ARestartedServiceIsReconnectedByTheHeartBeat) {
    logInAndConnect();
    // The client's idle HTTPS connection would hold the service's stop for its keep-alive time:
    // a new client is made at the next request.
    env().setHttpTransport(nullptr);
    service.reset();
    ASSERT_TRUE(loop.runUntil([&] { return !user->connection().isOnline; }, kWait));

    startService();
    loop.advance(core::seconds(10));
    ASSERT_TRUE(waitFor("444Authentication", 2));
    EXPECT_EQ(user->connection().err.intValue(), -1); // the session outlived the restart
    EXPECT_TRUE(user->connection().isOnline);
}

TEST_F(LongConnE2E, AnEndedSessionBringsReloginAndASilentLogInHeals) {
    logInAndConnect();
    const std::string oldSsid = user->ssid();
    ASSERT_TRUE(service->longConnection()->expireSession(oldSsid));

    requestUnread();
    ASSERT_TRUE(waitFor("relogin", 1));
    EXPECT_EQ(count("201getUnreadMsgSuc"), 0u);
    EXPECT_EQ(user->connection().err.intValue(), -1); // left as the authentication answer had it

    // The application delegate's re-login: a fresh session and a new authenticated connection.
    appDelegate->reLogin();
    ASSERT_TRUE(waitFor("444Authentication", 2));
    EXPECT_NE(user->ssid(), oldSsid);
    EXPECT_EQ(user->connection().err.intValue(), -1);
    EXPECT_EQ(count("againGetBannerPic"), 1u);
    requestUnread();
    ASSERT_TRUE(waitFor("201getUnreadMsgSuc", 1));
}

TEST_F(LongConnE2E, ALogInElsewhereIsAnnounced) {
    logInAndConnect();

    // The same account on another device: its own session and its own authenticated connection.
    const auto device = otherDevice(kAccount, kPassword);
    ASSERT_TRUE(device);

    ASSERT_TRUE(waitFor("306loginedSomewhere", 1));
    EXPECT_EQ(count("444Authentication"), 1u);
}

} // namespace
