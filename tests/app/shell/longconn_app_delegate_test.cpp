/*
 * Tests AppDelegate's long connection against the fake socket on the manual loop. It covers
 * connecting and the 444 authentication, the heartbeat timer, the triggers that replace a
 * connection, the receive buffer on a new connection, and the wait for the authentication answer.
 * The fixture starts the long-connection services. Its connect() asks for a reconnect, has the far
 * side accept and runs the loop until idle. Written frames are opened with openOutboundFrame, and
 * incoming ones are built with inboundFrame or inboundEnvelope. Tests that depend on timer phase
 * reset the delegate and call restartApp between cases.
 */
#include "common/longconn/socketDelegate.h"
#include "shell/AppDelegate.h"
#include "tests/support/longconn_fixture.h"

#include <chrono>
#include <functional>
#include <optional>

using namespace school;

namespace longconn_test {
namespace {

using foundation::Data;
using foundation::Value;

class AppDelegateTest : public LongConnFixture {
protected:
    void SetUp() override {
        LongConnFixture::SetUp();
        appDelegate = std::make_shared<AppDelegate>();
        // Every test relies on the heartbeat and the notification handling exercised below, so the
        // services are started once per delegate.
        appDelegate->startLongConnectionServices();
    }

    // Connects the shared socket the way the app does and lets the far side accept.
    void connect() {
        appDelegate->reconnectSocketService();
        // Until the far side accepts, the authentication is only queued (see the first test);
        // accepting flushes it.
        fake->acceptConnect();
        loop.runUntilIdle();
    }

    std::shared_ptr<AppDelegate> appDelegate;
    NotificationLog notifications;
};

TEST_F(AppDelegateTest, ConnectsAndAuthenticatesWithTheSessionId) {
    user->setSsid("ssid-4f2a9c");
    user->connection().isOnline = false;
    appDelegate->reconnectSocketService();

    EXPECT_EQ(fake->lastHost(), "127.0.0.1");
    EXPECT_EQ(fake->lastPort(), 8007);
    // The connect attempt is given a 2-second timeout.
    EXPECT_EQ(fake->lastConnectTimeout(), core::seconds(2));
    // isOnline is set at the attempt itself, not when the connection opens.
    EXPECT_TRUE(user->connection().isOnline); // before the connection opens
    // The authentication write is queued and a read tagged 444 is armed at once, before any
    // accept.
    ASSERT_EQ(fake->queuedWrites().size(), 1u);
    ASSERT_EQ(fake->armedReads().size(), 1u);
    EXPECT_EQ(fake->armedReads()[0].tag, 444);

    fake->acceptConnect();
    ASSERT_EQ(fake->written().size(), 1u);
    const auto& write = fake->written()[0];
    EXPECT_EQ(write.tag, 444);
    EXPECT_EQ(write.timeout, net::SocketClient::kNoTimeout);
    // The frame starts with the 0xFF byte; openOutboundFrame opens it as the far side would.
    EXPECT_EQ(write.data.front(), 0xFF);
    const auto message = openOutboundFrame(write.data);
    ASSERT_TRUE(message);
    EXPECT_EQ(
        *message,
        Value::object(
            {{"code", 444},
             {"ssid", "ssid-4f2a9c"},
             {"data", Value::object({{"system", Value::object({{"type", "iphone"}, {"version", 3}})}})}}));
    // The log names the call but, as the lines below require, never the session id itself.
    EXPECT_TRUE(logged("AppDelegate reconnectSocketService"));
    // By its code and length only: with the pass phrase the frame would give the session id.
    EXPECT_TRUE(logged("===发送socket认证===<code 444, " + std::to_string(write.data.size()) + " bytes>"));
    // The session id travels, but no log line shows it.
    EXPECT_FALSE(anyLogContains("ssid-4f2a9c"));
}

TEST_F(AppDelegateTest, ConnectsWithoutWritingWhenThereIsNoSessionId) {
    // With an empty ssid the socket still connects, but no authentication frame is written.
    user->setSsid("");
    connect();
    EXPECT_TRUE(fake->isConnected());
    EXPECT_TRUE(fake->written().empty());
}

TEST_F(AppDelegateTest, AnAttemptThatCannotStartLeavesTheSessionOffline) {
    user->connection().isOnline = true;
    fake->refuseNextConnect(
        net::makeSocketError(net::SocketError::InvalidHost, "Invalid host parameter (empty)"));
    appDelegate->reconnectSocketService();
    EXPECT_FALSE(user->connection().isOnline);
    EXPECT_TRUE(logged("ReconnectSocketService error: Invalid host parameter (empty)"));
}

// A healthy connection is still replaced by either trigger, and each new connection authenticates
// again. Three connects give three 444 frames.
TEST_F(AppDelegateTest, EveryTriggerReplacesAHealthyConnection) {
    user->setSsid("ssid-first");
    connect();
    ASSERT_EQ(fake->connectCount(), 1);

    // "reconnectSocket" from anywhere, and 445 from the server, both make a new
    // authenticated connection.
    foundation::NotificationCenter::defaultCenter().post("reconnectSocket");
    EXPECT_EQ(fake->connectCount(), 2);
    fake->acceptConnect();
    // A 445 code from the server forces a new connection, just as the notification does.
    fake->receive(inboundFrame(R"({"code":445,"err":0})"));
    EXPECT_EQ(fake->connectCount(), 3);
    fake->acceptConnect();

    std::size_t authentications = 0;
    for (const auto& w : fake->written())
        authentications += w.tag == 444 && openOutboundFrame(w.data).has_value();
    EXPECT_EQ(authentications, 3u);
}

TEST_F(AppDelegateTest, HeartBeatEveryTenSeconds) {
    struct Case {
        const char* name;
        bool online;
        std::int64_t networkStatus;
        bool keepOnline;
        bool reconnects;
    };
    // A reconnect happens only when the session is offline, networkStatus is nonzero and
    // isKeepOnline is true. An online session instead writes a heartbeat: the single byte 0x00,
    // tagged 0, every 10 s.
    const Case cases[] = {
        {"offline, reachable, log-in screen showing", false, 2, false, false},
        {"offline, reachable, keep online", false, 1, true, true},
        {"offline, unreachable, keep online", false, 0, true, false},
        {"online", true, 2, true, false},
    };
    // A fixed wall-clock start. The date set below is exactly 10 s later, which the logged
    // interval of 10.000000 reflects.
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate is rebuilt after restartApp, so each case's timer counts from this case's
        // start.
        appDelegate.reset();
        restartApp();
        foundation::setCurrentDateForTesting(start);
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        // An empty ssid keeps connect() from writing an authentication, so only heartbeats are
        // written.
        user->setSsid("");
        if (c.online) connect();
        // Drops whatever the connect wrote, so written() holds only what the timer sends.
        fake->clearWritten();
        const int connectsBefore = fake->connectCount();
        user->connection().isOnline = c.online;
        user->connection().networkStatus = c.networkStatus;
        user->connection().isKeepOnline = c.keepOnline;
        logLines.clear();

        // At 9.9 s the first tick has not come: no write and no connect.
        loop.advance(core::seconds(9.9));
        EXPECT_TRUE(fake->written().empty());
        EXPECT_EQ(fake->connectCount(), connectsBefore);

        foundation::setCurrentDateForTesting(start + std::chrono::seconds(10));
        // The extra 0.1 s reaches the 10 s tick.
        loop.advance(core::seconds(0.1));
        loop.runUntilIdle();
        EXPECT_EQ(fake->connectCount(), connectsBefore + (c.reconnects ? 1 : 0));
        if (c.online) {
            ASSERT_EQ(fake->written().size(), 1u);
            EXPECT_EQ(fake->written()[0].data, Data{0x00});
            EXPECT_EQ(fake->written()[0].tag, 0);
            EXPECT_TRUE(logged("This Heartbeat interval: 10.000000"));
            // Written frames are not cleared, so one more period brings the total to 2.
            loop.advance(core::seconds(10));
            EXPECT_EQ(fake->written().size(), 2u);
        } else {
            EXPECT_TRUE(fake->written().empty());
        }
    }
}

TEST_F(AppDelegateTest, TheHeartBeatReconnectsADroppedConnection) {
    user->setSsid("ssid-beat");
    user->connection().networkStatus = 2;
    user->connection().isKeepOnline = true;
    connect();
    // A peer close marks the session offline. With isKeepOnline set and a network present, the
    // next tick at 10 s reconnects and authenticates with tag 444.
    fake->closeFromPeer();
    EXPECT_FALSE(user->connection().isOnline);

    loop.advance(core::seconds(10));
    EXPECT_EQ(fake->connectCount(), 2);
    fake->acceptConnect();
    ASSERT_FALSE(fake->written().empty());
    EXPECT_EQ(fake->written().back().tag, 444);
}

} // namespace
} // namespace longconn_test

namespace longconn_test {
namespace {

TEST_F(AppDelegateTest, ANewConnectionStartsWithAnEmptyBuffer) {
    const Data answer = inboundFrame(R"({"code":444,"err":-1})");
    struct Case {
        const char* name;
        Data leftOver; // what the old connection brought of a frame it never ended
        std::function<void()> drop;
    };
    // Each case leaves an unended fragment from the old connection, then drops that connection in
    // a different way. If the fragment stayed in the buffer, the full 444 answer on the new
    // connection would be misparsed. The third case sends kBufferSize + 5 bytes, more than the
    // buffer holds, and drops through reachabilityChanged(0).
    const Case cases[] = {
        {"half a frame, closed by the peer", Data(answer.begin(), answer.begin() + answer.size() / 2),
         [this] { fake->closeFromPeer(); }},
        {"half a frame, replaced by a reconnect", Data(answer.begin(), answer.begin() + 7), [] {}},
        {"a frame past the buffer, closed by the network's loss", Data(socketDelegate::kBufferSize + 5, 'A'),
         [this] { appDelegate->reachabilityChanged(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user->setSsid("ssid-buffer-1");
        connect();
        fake->receive(c.leftOver);
        c.drop();

        notifications.names.clear();
        // Reset so that the -1 checked below can only come from this answer.
        user->connection().err = Value();
        connect();
        fake->receive(answer);
        EXPECT_EQ(notifications.count("444Authentication"), 1u);
        EXPECT_EQ(user->connection().err, Value(-1));
    }
}

TEST_F(AppDelegateTest, AnUnansweredAuthenticationDropsTheConnectionWithinAHeartbeat) {
    struct Case {
        const char* name;
        std::optional<double> answerAfter; // seconds after the authentication went out
        Value err;
        bool dropped;
    };
    // Any answer within kAuthenticationWait keeps the connection, whatever its err. Only silence
    // drops it, marks the session offline and logs the drop.
    const Case cases[] = {
        {"answered at once", 0.0, Value(-1), false},
        {"answered just in time", 9.9, Value(-1), false},
        {"answered with an ended session", 5.0, Value(30), false},
        {"answered with a refusal", 5.0, Value(99), false},
        {"never answered", std::nullopt, Value(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appDelegate.reset();
        restartApp();
        // A fresh delegate and app per case keep one case's timers from reaching the next.
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        user->setSsid("ssid-silent-peer");
        user->connection().networkStatus = 2;
        user->connection().isKeepOnline = true;
        // Half a period into the heartbeat, so that its ticks and the wait do not meet.
        loop.advance(core::seconds(5));
        connect();
        const int connects = fake->connectCount();
        logLines.clear();

        double waited = 0;
        if (c.answerAfter) {
            loop.advance(core::seconds(*c.answerAfter));
            waited = *c.answerAfter;
            fake->receive(inboundEnvelope(Value::object({{"code", 444}, {"err", c.err}})));
        }
        // Stops 0.01 s short of the wait, counted from when the authentication was sent. For
        // example, after an answer at 9.9 s it advances kAuthenticationWait − 9.9 − 0.01 more; the
        // 0.02 s after that crosses the limit.
        loop.advance(core::seconds(socketDelegate::kAuthenticationWait - waited - 0.01));
        EXPECT_TRUE(fake->isConnected());
        loop.advance(core::seconds(0.02));
        EXPECT_EQ(fake->isDisconnected(), c.dropped);
        EXPECT_EQ(user->connection().isOnline, !c.dropped);
        EXPECT_EQ(logged("socketDelagate--the authentication got no answer, the connection is dropped"),
                  c.dropped);
        if (!c.dropped) continue;

        // As after a close: the next heartbeat connects and authenticates anew.
        loop.advance(core::seconds(AppDelegate::kHeartBeatInterval));
        EXPECT_EQ(fake->connectCount(), connects + 1);
        fake->acceptConnect();
        ASSERT_FALSE(fake->written().empty());
        EXPECT_EQ(fake->written().back().tag, 444);
    }

    // A connection that ends while the answer is awaited leaves nothing to drop later.
    appDelegate->reconnectSocketService();
    fake->acceptConnect();
    fake->closeFromPeer();
    logLines.clear();
    loop.advance(core::seconds(socketDelegate::kAuthenticationWait));
    EXPECT_FALSE(anyLogContains("the authentication got no answer"));
}

} // namespace
} // namespace longconn_test
