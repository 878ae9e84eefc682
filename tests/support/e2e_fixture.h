#pragma once

// The client against a stand-in of its own over loopback: the security server over HTTPS with
// the test CA, the long connection, the log-in screen at the root of a window. HTTP and socket
// I/O run for real through runUntil (bounded by kWait); animations wait for the manual clock.

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "standin/Directory.h"
#include "standin/Service.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace school::test {

class E2ETest : public AppTest {
protected:
    static constexpr const char* kPassPhrase = "e2e-login-pass-phrase-0123456789-abcdefghijklmnopqrs";
    static inline const core::Duration kWait = core::seconds(5);

    E2ETest() : AppTest(Network::Real) {}

    void SetUp() override {
        standin::Settings settings;
        settings.dataDir = standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "e2e-login-admin-token-0123456789";
        service = std::make_unique<standin::Service>(settings);
        auto started = service->start();
        ASSERT_TRUE(started) << started.error().message;

        auto config = foundation::Config::fromValue(service->clientConfig(), "stand-in");
        ASSERT_TRUE(config) << config.error().message;
        AppConfig::set(config.value());

        user = Util::getCurrentUserInfo();
        user->networkStatus = 2;
        user->AccountUidInfoDicPath = foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        user->AccountUidInfoDic = foundation::Value(foundation::Dictionary{});
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        for (const char* name :
             {"444Authentication", "reloadUnreadMsg", "306loginedSomewhere", "receivedAMsg"})
            core::NotificationCenter::defaultCenter().addObserver(observer, name,
                                                                  [this](const core::Notification& n) {
                                                                      notifications.push_back(n.name);
                                                                      userInfos.push_back(n.userInfo);
                                                                  });

        window = std::make_shared<ui::Window>();
        login = std::make_shared<LoginViewController>();
        nav = std::make_shared<mainNavViewController>(login);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }

    // The screens go before the stand-in does; the environment ends after both.
    void TearDown() override {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        login.reset();
        appDelegate.reset();
    }

    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count(notifications.begin(), notifications.end(), name));
    }
    std::shared_ptr<MainTabBarViewController> mainTabBar() const {
        return std::dynamic_pointer_cast<MainTabBarViewController>(nav->topViewController());
    }

    bool tap(const std::shared_ptr<ui::View>& view) { return driver->tap(view); }

    // Types both fields (emptied first) and taps the log-in button; the request goes after 0.5 s.
    void typeAndTapLogIn(const std::string& account, const std::string& password) {
        login->account()->setText("");
        login->password()->setText("");
        ASSERT_TRUE(tap(login->account()));
        ASSERT_TRUE(driver->type(account));
        ASSERT_TRUE(tap(login->password()));
        ASSERT_TRUE(driver->type(password));
        driver->dismissKeyboard();
        driver->advance(0.3);
        ASSERT_TRUE(tap(login->loginBtn()));
        driver->advance(LoginViewController::kPerformLoginDelay);
    }
    // Types, taps and waits for the five tabs and the authenticated long connection.
    void logIn(const std::string& account, const std::string& password) {
        const std::size_t authenticated = count("reloadUnreadMsg");
        typeAndTapLogIn(account, password);
        ASSERT_TRUE(loop.runUntil([&] { return mainTabBar() != nullptr; }, kWait)) << account;
        driver->advance(0.4);
        ASSERT_TRUE(loop.runUntil([&] { return count("reloadUnreadMsg") > authenticated; }, kWait))
            << account;
        EXPECT_EQ(user->err.intValue(), -1);
        driver->settle();
    }

    foundation::TemporaryDirectory standinDir;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<UserData> user;
    std::shared_ptr<AppDelegate> appDelegate;
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    // The names heard, and the user information of each, in order.
    std::vector<std::string> notifications;
    std::vector<foundation::Value> userInfos;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
    std::shared_ptr<LoginViewController> login;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace school::test
