/*
 * Tests AppDelegate::reLogin against a fake login endpoint on the configured security server. It
 * covers the request body and log masking, the handling of each answer state, a transport failure,
 * the preconditions, and the single re-login after the network returns. LoginServer records each
 * body sent to its base + "/login" and answers with the text last set. The fixture points the
 * security server at that base, starts the long-connection services and calls startFresh.
 * startFresh, also run at the start of each case, leaves a logged-in online session with an
 * account map and no map file.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/Reachability.h"
#include "shell/AppDelegate.h"
#include "tests/support/longconn_fixture.h"

using namespace school;

namespace longconn_test {
namespace {

using foundation::Value;

// "/v2/login" of the security server, answering what the test sets; any other address
// fails in transport.
class LoginServer {
public:
    static constexpr const char* kBase = "https://127.0.0.1:8090/v2";

    // The URL must match kBase + "/login" exactly. Any other base, as in the transport-failure
    // test, fails in transport and is not recorded.
    net::FakeHttpTransport::Responder responder() {
        return [this](const net::FakeHttpTransport::Request& request) {
            if (request.url != std::string(kBase) + "/login")
                return net::FakeHttpTransport::transportFailure();
            bodies.push_back(request.body);
            return net::FakeHttpTransport::jsonText(answer);
        };
    }
    void setAnswer(std::string text) { answer = std::move(text); }
    const std::vector<Value>& requests() const { return bodies; }
    std::string base() const { return kBase; }

private:
    // Until setAnswer is called, the server answers an empty object.
    std::string answer = "{}";
    std::vector<Value> bodies;
};

class ReLoginTest : public LongConnFixture {
protected:
    void SetUp() override {
        LongConnFixture::SetUp();
        // The responder is installed before the config points at it, so no request can reach the
        // transport unanswered.
        http->setResponder(login.responder());
        useSecurityServer(login.base());
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        startFresh();
    }

    // A logged-in session whose connection came back, with nothing sent yet.
    void startFresh() {
        user->identity().account = "13800000001";
        user->setPassword(crypto::md5Hex(std::string("secret-pw")));
        user->setSsid("ssid-old-7731");
        user->identity().uid.clear();
        user->connection().isOnline = true;
        user->connection().isLogining = false;
        user->connection().didLogin = false;
        user->paths().AccountUidInfoDicPath = dataDir.file("AccountUidInfo.plist");
        user->contacts().AccountUidInfoDic = Value::object({{"lastLogin", "1001"}, {"13800000001", "1001"}});
        (void)foundation::FileManager::remove(user->paths().AccountUidInfoDicPath);
        // The fake may not exist yet. When it does, disconnecting and clearing it makes the
        // connect counts and written frames in a case come only from reLogin.
        if (fake) {
            fake->disconnect();
            fake->clearWritten();
        }
        // Set again after the disconnect so that reLogin's online precondition holds.
        user->connection().isOnline = true;
        notifications.names.clear();
        logLines.clear();
    }

    void useSecurityServer(const std::string& base) {
        foundation::Config config = AppConfig::current();
        config.securityServer = base;
        AppConfig::set(config);
    }

    // Runs the re-login until its answer has been handled.
    void reLoginAndAnswer() {
        appDelegate->reLogin();
        loop.runUntilIdle();
        // No transfer is left open, so the answer has been fully handled.
        ASSERT_EQ(http->activeTransfers(), 0u);
    }

    LoginServer login;
    std::shared_ptr<AppDelegate> appDelegate;
    NotificationLog notifications;
};

TEST_F(ReLoginTest, SendsTheAccountAndPasswordDigestAndMasksThemInTheLog) {
    login.setAnswer(R"({"state":7})");
    reLoginAndAnswer();
    const auto requests = login.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string digest = crypto::md5Hex(std::string("secret-pw"));
    // The body is exactly the account and the password digest, the MD5 hex of the password.
    EXPECT_EQ(requests[0], Value::object({{"account", "13800000001"}, {"password", digest}}));

    // The request line ends with the URL and a newline; the digest appears in no line.
    EXPECT_TRUE(loggedStartingWith("reLogin Request >>> " + login.base() + "/login\n"));
    EXPECT_FALSE(anyLogContains(digest));
    EXPECT_TRUE(loggedStartingWith("reLogin Response <<< "));
}

TEST_F(ReLoginTest, ActsOnTheAnswersState) {
    struct Case {
        const char* name;
        std::string answer;
        bool newSession;       // ssid and uid taken, a new authenticated connection made
        bool forgetsLastLogin; // "lastLogin" gone from the account map and its file
    };
    // State 0 takes the ssid and uid and makes a new authenticated connection. State 10 removes
    // "lastLogin" from the map and writes the rest to its file. Any other state, or no state,
    // changes neither.
    const Case cases[] = {
        {"0", R"({"state":0,"info":{"ssid":"ssid-new-5512","uid":1002}})", true, false},
        {"10", R"({"state":10})", false, true},
        {"other", R"({"state":12})", false, false},
        {"no state", R"({"info":{"ssid":"ssid-new-5512","uid":1002}})", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startFresh();
        // No fake yet counts as zero connects.
        const int connectsBefore = fake ? fake->connectCount() : 0;
        login.setAnswer(c.answer);
        reLoginAndAnswer();

        // In every case with an answer, isLogining stays true and didLogin false, and
        // "againGetBannerPic" is posted once. The transport-failure test shows the opposite.
        EXPECT_TRUE(user->connection().isLogining);
        EXPECT_FALSE(user->connection().didLogin);
        EXPECT_EQ(notifications.count("againGetBannerPic"), 1u);
        EXPECT_EQ(user->ssid(), c.newSession ? "ssid-new-5512" : "ssid-old-7731");
        // The numeric uid 1002 is stored as the text "1002".
        EXPECT_EQ(user->identity().uid, c.newSession ? "1002" : "");
        if (c.newSession) {
            ASSERT_EQ(fake->connectCount(), connectsBefore + 1);
            fake->acceptConnect();
            ASSERT_EQ(fake->written().size(), 1u);
            const auto message = openOutboundFrame(fake->written()[0].data);
            ASSERT_TRUE(message);
            EXPECT_EQ((*message)["ssid"], Value("ssid-new-5512"));
            EXPECT_TRUE(logged("重新登录成功！"));
            EXPECT_FALSE(anyLogContains("ssid-new-5512"));
        }
        EXPECT_EQ(user->contacts().AccountUidInfoDic.contains("lastLogin"), !c.forgetsLastLogin);
        const auto file = foundation::PropertyList::readFile(user->paths().AccountUidInfoDicPath);
        if (c.forgetsLastLogin) {
            ASSERT_TRUE(file);
            // The file holds the map without "lastLogin": only the account entry remains.
            EXPECT_EQ(*file, Value::object({{"13800000001", "1001"}}));
        }
    }
}

TEST_F(ReLoginTest, ATransportFailureEndsTheLogIn) {
    // Nothing listens on port 1, so the request fails in transport. That ends the log-in:
    // isLogining false, didLogin true, and no banner notification.
    useSecurityServer("http://127.0.0.1:1/v2");
    reLoginAndAnswer();
    EXPECT_FALSE(user->connection().isLogining);
    EXPECT_TRUE(user->connection().didLogin);
    EXPECT_EQ(notifications.count("againGetBannerPic"), 0u);
    EXPECT_TRUE(loggedStartingWith("Error: "));
}

TEST_F(ReLoginTest, RunsOnlyOnlineWithAnAccount) {
    // Neither call sends anything: one runs offline, the other without an account.
    user->connection().isOnline = false;
    appDelegate->reLogin();
    user->connection().isOnline = true;
    user->identity().account.clear();
    appDelegate->reLogin();
    loop.runUntilIdle();
    EXPECT_TRUE(login.requests().empty());
    EXPECT_FALSE(user->connection().isLogining);
}

TEST_F(ReLoginTest, TheConnectionBackAfterTheNetworkReturnedLogsInAgainOnce) {
    login.setAnswer(R"({"state":9})");
    user->connection().isKeepOnline = true;
    user->connection().isOnline = false;
    auto& center = foundation::NotificationCenter::defaultCenter();
    const auto observers = center.observerCount("didConnectToHost");

    // Two changes before the connection is back: the reachability handler waits for it once.
    appDelegate->reachabilityChanged(net::Reachability::ReachableViaWiFi);
    appDelegate->reachabilityChanged(net::Reachability::ReachableViaWWAN);
    EXPECT_EQ(center.observerCount("didConnectToHost"), observers + 1);
    EXPECT_EQ(fake->connectCount(), 2);
    EXPECT_TRUE(login.requests().empty());

    fake->acceptConnect();
    loop.runUntilIdle();
    EXPECT_TRUE(user->connection().isOnline);
    EXPECT_EQ(login.requests().size(), 1u);
    // The observer is removed once it fires, so the later connection below triggers no re-login.
    EXPECT_EQ(center.observerCount("didConnectToHost"), observers);

    // A later connection is no return of the network: no re-login.
    appDelegate->reconnectSocketService();
    fake->acceptConnect();
    loop.runUntilIdle();
    EXPECT_EQ(login.requests().size(), 1u);
}

} // namespace
} // namespace longconn_test
