// The log-in screen against the stand-in over loopback: the security server over HTTPS with
// the test CA, the long connection authenticated with the new session, the five tabs, the
// log-out, and a log-in of the same account on a second device. HTTP and socket I/O run for
// real through runUntil; animations wait for the manual clock.

#include "common/requests/HttpManager.h"
#include "common/requests/UpdatePswOnlineRequest.h"
#include "common/session/UserData.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "shell/ReloginGuard.h"
#include "tests/support/child_process.h"
#include "tests/support/e2e_fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using namespace school;

namespace {

class LoginE2E : public school::test::E2ETest {
protected:
    // Records what the unread pulls need from now on; before the log-in.
    void listenToPulls() { listen({"201getUnreadMsgSuc", "202didReceiceUnreadMsgSuc"}); }
    // The log-in's unread pull has ended (both passes and every acknowledgement answered): the
    // client sends nothing more until its next heartbeat, which the still clock never brings.
    void waitForTheLogInsPull() {
        ASSERT_TRUE(loop.runUntil(
            [&] {
                return count("201getUnreadMsgSuc") >= 2 &&
                       logCountStartingWith("socketDelagate--已发送信息tag：201") ==
                           count("201getUnreadMsgSuc") &&
                       logCountStartingWith("socketDelagate--已发送信息tag：202") ==
                           count("202didReceiceUnreadMsgSuc");
            },
            kWait));
    }
    bool arrived(const std::string& content) const {
        const auto messages = heard("receivedAMsg");
        return std::any_of(messages.begin(), messages.end(),
                           [&](const foundation::Value& m) { return m["content"].stringValue() == content; });
    }
    // A log-out the session heard of has run: once the screens have slid, the log-in screen
    // with the word alone, the session and the connection gone.
    void expectLoggedOutWith(const std::string& word) {
        driver->advance(0.4);
        EXPECT_EQ(nav->topViewController(), login);
        std::vector<std::string> toasts;
        for (const auto& t : Toast::toastsOn(*window))
            toasts.push_back(t->message());
        EXPECT_EQ(toasts, std::vector<std::string>{word});
        EXPECT_TRUE(user->ssid().empty());
        EXPECT_FALSE(user->connection().isOnline);
    }
    // A teacher's message to the demo parent, as the service hands it on.
    void teacherWrites(const std::string& content) {
        standin::ChatMessage message;
        message.senderId = 10001;
        message.destId = 10101;
        message.content = content;
        ASSERT_TRUE(service->longConnection()->sendChat(message));
    }
};

TEST_F(LoginE2E, StudentParentAndTeacherReachTheFiveTabsAndLogOut) {
    const struct {
        const char* account;
        const char* password;
        int utype;
    } people[] = {
        {"202301010001", "stu0101", 4}, {"13900000001", "parent01", 1}, {"13800000001", "teach001", 2}};
    for (const auto& p : people) {
        logIn(p.account, p.password);
        auto tabs = mainTabBar();
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->viewControllers().size(), 5u);
        const char* titles[] = {"通知", "聊天", "", "动态", "我"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(tabs->viewControllers()[i]->tabBarItem()->title(), titles[i]) << p.account;
        const std::string dump = driver->dump();
        std::size_t at = 0;
        for (const char* title : {"\"通知\"", "\"聊天\"", "\"动态\"", "\"我\""}) {
            const auto found = dump.find(title, at);
            ASSERT_NE(found, std::string::npos) << title << "\n" << dump;
            at = found;
        }
        EXPECT_EQ(user->identity().account, p.account);
        EXPECT_EQ(user->identity().utype.intValue() & p.utype, p.utype) << p.account;
        EXPECT_TRUE(user->connection().isOnline);

        // Out again, as the "me" tab does it.
        user->connection().isLogining = false;
        foundation::NotificationCenter::defaultCenter().post("LogOut");
        driver->advance(0.4);
        ASSERT_EQ(nav->topViewController(), login);
        EXPECT_EQ(login->account()->text(), "");
        EXPECT_FALSE(user->connection().isOnline);
        ASSERT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
        driver->advance(2.5); // the toast goes
    }
    std::lock_guard lock(logMutex);
    for (const char* secret : {"stu0101", "parent01", "teach001"})
        EXPECT_TRUE(std::none_of(logLines.begin(), logLines.end(),
                                 [&](const std::string& l) { return l.find(secret) != std::string::npos; }));
}

TEST_F(LoginE2E, ALogInElsewhereLogsTheFirstDeviceOutAndTheSecondStays) {
    logIn("13800000001", "teach001");
    const std::int64_t uid = foundation::integerValueOfText(user->identity().uid);
    ASSERT_TRUE(online(uid));

    // The same account on a second device: its own session and its own authenticated connection.
    const auto secondDevice = otherDevice("13800000001", "teach001");
    ASSERT_TRUE(secondDevice);

    ASSERT_TRUE(loop.runUntil([&] { return count("306loginedSomewhere") == 1; }, kWait));
    expectLoggedOutWith("帐号已在其他地方登录");

    // The first device's "/logout" ends only its own session: the second stays in.
    ASSERT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
    EXPECT_TRUE(online(uid));
}

// An expiry of the session by the service reaches the client on its long connection at once:
// the main tab bar logs in again and authenticates on the same connection without waiting for a
// heartbeat (the manual clock stands still here), and a message sent meanwhile arrives.
TEST_F(LoginE2E, AnExpiredSessionIsRenewedAtOnceAndNothingIsLost) {
    listenToPulls();
    logIn("13900000001", "parent01");
    ASSERT_NO_FATAL_FAILURE(waitForTheLogInsPull());
    const std::string expired = user->ssid();
    const std::size_t authenticated = count("reloadUnreadMsg");
    ASSERT_TRUE(service->longConnection()->expireSession(expired));
    ASSERT_NO_FATAL_FAILURE(teacherWrites("还在吗"));

    ASSERT_TRUE(loop.runUntil([&] { return count("reloadUnreadMsg") > authenticated; }, kWait));
    EXPECT_NE(user->ssid(), expired);
    EXPECT_EQ(user->connection().err.intValue(), -1);
    EXPECT_TRUE(mainTabBar()) << "still in the app";
    ASSERT_TRUE(loop.runUntil([&] { return arrived("还在吗"); }, kWait));
}

// A user who stays logged in meets more than one end of the session. Each is renewed: an end
// right after the last renewal once the re-login guard's interval has passed (on the manual
// clock, which only the test moves), an end seconds later at once; a message sent after each
// end arrives.
TEST_F(LoginE2E, EveryEndOfTheSessionInOneLogInIsRenewed) {
    listenToPulls();
    listen({"relogin"});
    logIn("13900000001", "parent01");
    ASSERT_NO_FATAL_FAILURE(waitForTheLogInsPull());
    const struct {
        const char* name;
        double wait; // on the clock since the last renewal
        bool kept;   // renewed only once the guard's interval has passed
    } ends[] = {{"first", 0, false}, {"close after it", 0, true}, {"seconds later", 8, false}};
    const auto reLogins = [&] { return logCountStartingWith("relogin Request >>> "); };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        driver->advance(e.wait);
        // A frame of the last pull that the end caught unanswered ends the session for the
        // client too (its "err" 30); a re-login it started has its answer first.
        ASSERT_TRUE(loop.runUntil([&] { return reLogins() == logCountStartingWith("relogin Response <<< "); },
                                  kWait));
        const std::string ended = user->ssid();
        const std::size_t authenticated = count("reloadUnreadMsg");
        const std::size_t started = reLogins();
        const std::size_t heardEnds = count("relogin");
        ASSERT_TRUE(service->longConnection()->expireSession(ended));
        ASSERT_TRUE(loop.runUntil([&] { return count("relogin") > heardEnds; }, kWait));
        EXPECT_EQ(reLogins(), started + (e.kept ? 0 : 1));
        const std::string content = std::string("结束之后：") + e.name;
        ASSERT_NO_FATAL_FAILURE(teacherWrites(content));
        if (e.kept) {
            loop.runUntilIdle();
            EXPECT_EQ(count("reloadUnreadMsg"), authenticated) << "not yet: the guard's interval";
            driver->advance(ReloginGuard::kInterval);
        }
        ASSERT_TRUE(loop.runUntil([&] { return count("reloadUnreadMsg") > authenticated; }, kWait));
        EXPECT_NE(user->ssid(), ended);
        ASSERT_TRUE(loop.runUntil([&] { return arrived(content); }, kWait));
    }
    EXPECT_TRUE(mainTabBar()) << "still in the app";
}

// The password is changed on another phone (a session of its own, over HTTP only, so that no
// log-in elsewhere reaches this one): the service ends this phone's session, its silent
// re-login is refused, and the user is at the log-in screen with the word, where the new
// password logs in.
TEST_F(LoginE2E, APasswordChangedOnAnotherPhoneTakesTheUserToTheLogInScreen) {
    logIn("13900000001", "parent01");
    const Session otherPhone = sessionFor("13900000001", "parent01");
    bool changed = false;
    send(
        UpdatePswOnlineRequest{crypto::md5Hex(std::string("parent01")),
                               crypto::md5Hex(std::string("parent09")), otherPhone.ssid},
        [&](const net::HttpResponse& response) { changed = response.json["state"] == foundation::Value(0); });

    ASSERT_TRUE(loop.runUntil([&] { return user->ssid().empty(); }, kWait)) << "logged out";
    EXPECT_TRUE(changed);
    expectLoggedOutWith("密码已修改，请重新登录");

    ASSERT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
    driver->advance(2.5); // the toast goes
    logIn("13900000001", "parent09");
    EXPECT_TRUE(mainTabBar());
}

// The client program logs in and is killed (kill -9) the moment the tab bar shows: the account
// map, the one file of the log-in that holds something of the user's, is on disk whole.
TEST(LoginKilledClient, TheAccountMapIsWholeAfterAKillRightAfterTheLogIn) {
    constexpr int kStartMs = 60000;
    foundation::TemporaryDirectory dir;
    test_support::ChildProcess standin;
    ASSERT_TRUE(standin.spawn(
        {test_support::programNextToTest("standin"), "--data-dir", dir.file("standin"), "--port-base", "0"}));
    const auto ready = standin.readLine(kStartMs);
    ASSERT_TRUE(ready && ready->starts_with("standin ready ")) << ready.value_or("no ready line");

    std::ofstream(dir.file("login.txt"))
        << "swipe left\nswipe left\nswipe left\nswipe left\n"
           "tap DRNewFeatureCell/Button\ntap 学籍号/手机号码\ntype 202301010001\n"
           "tap TextField[2]\ntype stu0101\ntap 登录\nexpect 我\nwait 600\n";
    test_support::ChildProcess client;
    ASSERT_TRUE(client.spawn({test_support::programNextToTest("client"), "--config",
                              dir.file("standin/client.json"), "--data-dir", dir.file("client"), "--log",
                              dir.file("client.log"), "--script", dir.file("login.txt")}));
    bool loggedIn = false;
    while (auto line = client.readLine(kStartMs))
        if (line->starts_with("ok: '我' shows")) {
            loggedIn = true;
            break;
        }
    ASSERT_TRUE(loggedIn) << "the tab bar never showed";
    EXPECT_EQ(client.stop(SIGKILL, kStartMs), -1) << "killed";

    const auto map = foundation::PropertyList::readFile(dir.file("client/Documents/AccountUidInfo.plist"));
    ASSERT_TRUE(map) << map.error().message;
    ASSERT_TRUE(map->isDictionary());
    EXPECT_FALSE((*map)["202301010001"].isNil()) << "the account's user id";
}

} // namespace
