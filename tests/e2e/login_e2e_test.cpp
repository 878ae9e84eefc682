// The log-in screen against the stand-in over loopback: the security server over HTTPS with
// the test CA, the long connection authenticated with the new session, the five tabs, the
// log-out, and a log-in of the same account on a second device. HTTP and socket I/O run for
// real through runUntil; animations wait for the manual clock.

#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/Toast.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/AsioSocketClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "standin/Directory.h"
#include "standin/Service.h"
#include "tests/support/app_test.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/other_device.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

class LoginE2E : public school::test::E2ETest {
protected:
    bool online(std::int64_t uid) const {
        const auto users = service->longConnection()->onlineUsers();
        return std::find(users.begin(), users.end(), uid) != users.end();
    }
};

TEST_F(LoginE2E, StudentParentAndTeacherReachTheFiveTabsAndLogOut) {
    const struct {
        const char* account;
        const char* password;
        int utype;
    } people[] = {{"20230101", "stu0101", 4}, {"13900000001", "parent01", 1}, {"13800000001", "teach001", 2}};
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
        EXPECT_EQ(user->account, p.account);
        EXPECT_EQ(user->utype.intValue() & p.utype, p.utype) << p.account;
        EXPECT_TRUE(user->isOnline);

        // Out again, as the "me" tab does it.
        user->isLogining = false;
        core::NotificationCenter::defaultCenter().post("LogOut");
        driver->advance(0.4);
        ASSERT_EQ(nav->topViewController(), login);
        EXPECT_EQ(login->account()->text(), "");
        EXPECT_FALSE(user->isOnline);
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
    const std::int64_t uid = foundation::integerValueOfText(user->uid);
    ASSERT_TRUE(online(uid));

    // The same account on a second device: its own session and its own authenticated connection.
    Value answer;
    const Value body =
        Value::object({{"account", "13800000001"}, {"password", crypto::md5Hex(std::string("teach001"))}});
    HttpManager::shared()->postJson(AppConfig::securityServer() + "/login", body,
                                    [&](const net::HttpResponse& response) { answer = response.json; });
    ASSERT_TRUE(loop.runUntil([&] { return !answer.isNil(); }, kWait));
    const std::string secondSsid = answer["info"]["ssid"].stringValue();
    OtherDevice secondDevice(loop);
    ASSERT_TRUE(secondDevice.authenticate(secondSsid));

    ASSERT_TRUE(loop.runUntil([&] { return count("306loginedSomewhere") == 1; }, kWait));
    driver->advance(0.4);
    EXPECT_EQ(nav->topViewController(), login);
    std::vector<std::string> toasts;
    for (const auto& t : Toast::toastsOn(*window))
        toasts.push_back(t->message());
    EXPECT_EQ(toasts, std::vector<std::string>{"帐号已在其他地方登录"});
    EXPECT_TRUE(user->ssid().empty());
    EXPECT_FALSE(user->isOnline);

    // The first device's "/logout" ends only its own session: the second stays in.
    ASSERT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
    EXPECT_TRUE(online(uid));
}

} // namespace
