#pragma once

// The client against a stand-in of its own over loopback: the security server over HTTPS with
// the test CA, the long connection, the log-in screen at the root of a window. HTTP and socket
// I/O run for real through runUntil (bounded by kWait); animations wait for the manual clock.

#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "standin/Directory.h"
#include "standin/Service.h"
#include "tests/support/app_test.h"
#include "tests/support/io_wait.h"
#include "tests/support/other_device.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace school::test {

// SetUp starts the stand-in on free ports, points the client's configuration at it and starts
// the client; logIn() takes a seeded user through the log-in screen to the five tabs. One
// program runs at a time in a process: a second person is either another phone in place of
// this one (startClientAfresh) or a bare device of their own on the long connection
// (otherDevice).
class E2ETest : public AppTest {
protected:
    static constexpr const char* kPassPhrase = "e2e-login-pass-phrase-0123456789-abcdefghijklmnopqrs";
    // A bound on real I/O, not a pause: a sanitizer build in a full parallel run needs many
    // times what a quiet machine does (a log-in's password hash above all).
    static inline const core::Duration kWait = test_support::kIoWait;

    // What the client starts with: the log-in screen in a window, or no screens (the long
    // connection's services alone, driven through the session record).
    enum class Screens { LogIn, None };

    explicit E2ETest(Screens screens = Screens::LogIn) : AppTest(Network::Real), m_screens(screens) {}

    void SetUp() override {
        settings.dataDir = standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "e2e-login-admin-token-0123456789";
        ASSERT_NO_FATAL_FAILURE(startService());

        auto parsed = foundation::Config::fromValue(service->clientConfig(), "stand-in");
        ASSERT_TRUE(parsed) << parsed.error().message;
        config = parsed.value();
        AppConfig::set(config);

        startClient();
        listen({"444Authentication", "reloadUnreadMsg", "306loginedSomewhere", "receivedAMsg"});
    }

    // The screens go before the stand-in does; the environment ends after both.
    void TearDown() override { endClient(); }

    // Starts the stand-in from `settings`; a second start (after `service` was reset) comes
    // back on the same ports, where the client looks for it.
    void startService() {
        service = std::make_unique<standin::Service>(settings);
        auto started = service->start();
        ASSERT_TRUE(started) << started.error().message;
        settings.ports = service->ports();
    }

    // The program as it starts: the session record, the long connection's services and,
    // unless Screens::None, the log-in screen at the root of a window.
    void startClient() {
        user = Util::getCurrentUserInfo();
        if (m_screens == Screens::LogIn) {
            user->connection().networkStatus = 2;
            user->paths().AccountUidInfoDicPath =
                foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
            user->contacts().AccountUidInfoDic = foundation::Value(foundation::Dictionary{});
        }
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        if (m_screens == Screens::None) return;
        window = std::make_shared<ui::Window>();
        login = std::make_shared<LoginViewController>();
        nav = std::make_shared<mainNavViewController>(login);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    void endClient() {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        login.reset();
        appDelegate.reset();
    }
    // Another person's phone in place of this one: nothing of the client before (its
    // remembered log-in above all), and the program started on it at its log-in screen.
    void startClientAfresh() {
        endClient();
        for (const auto& item : std::filesystem::directory_iterator(dataDir.path()))
            std::filesystem::remove_all(item.path());
        restart();
        AppConfig::set(config);
        startClient();
    }

    // Records every notification of these names, with its user information, from now on.
    void listen(std::initializer_list<const char*> names) {
        for (const char* name : names)
            foundation::NotificationCenter::defaultCenter().addObserver(
                observer, name, [this](const foundation::Notification& n) {
                    notifications.push_back(n.name);
                    userInfos.push_back(n.userInfo);
                });
    }
    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count(notifications.begin(), notifications.end(), name));
    }
    // The user information of each notification of that name heard so far, in order.
    std::vector<foundation::Value> heard(const std::string& name) const {
        std::vector<foundation::Value> out;
        for (std::size_t i = 0; i < notifications.size(); ++i)
            if (notifications[i] == name) out.push_back(userInfos[i]);
        return out;
    }

    std::shared_ptr<MainTabBarViewController> mainTabBar() const {
        return std::dynamic_pointer_cast<MainTabBarViewController>(nav->topViewController());
    }
    std::shared_ptr<ui::NavigationController> chatStack() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(mainTabBar()->viewControllers()[1]);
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
    // A seeded user through the log-in screen: back once the five tabs show and the long
    // connection is authenticated.
    void logIn(const std::string& account, const std::string& password) {
        const std::size_t authenticated = count("reloadUnreadMsg");
        ASSERT_NO_FATAL_FAILURE(typeAndTapLogIn(account, password));
        ASSERT_TRUE(loop.runUntil([&] { return mainTabBar() != nullptr; }, kWait)) << account;
        driver->advance(0.4);
        ASSERT_TRUE(loop.runUntil([&] { return count("reloadUnreadMsg") > authenticated; }, kWait))
            << account;
        EXPECT_EQ(user->connection().err.intValue(), -1);
        driver->settle();
    }

    struct Session {
        std::string ssid;
        std::string uid;
    };
    // A "/login" over HTTPS as the log-in screen sends it, apart from the client's session; an
    // empty session when refused.
    Session sessionFor(const std::string& account, const std::string& password) {
        bool done = false;
        bool ok = false;
        std::string error;
        foundation::Value answer;
        const foundation::Value body =
            foundation::Value::object({{"account", account}, {"password", crypto::md5Hex(password)}});
        HttpManager::shared()->postJson(AppConfig::securityServer() + "/login", body,
                                        [&](const net::HttpResponse& response) {
                                            done = true;
                                            ok = response.ok();
                                            error = response.error;
                                            answer = response.json;
                                        });
        EXPECT_TRUE(loop.runUntil([&] { return done; }, kWait)) << account;
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(answer["state"], foundation::Value(0)) << account;
        return {answer["info"]["ssid"].stringValue(), answer["info"]["uid"].stringValue()};
    }
    // Another device of the account with a session of its own, its authentication on the way
    // to the long connection; null when the log-in or the connection fails to start.
    std::unique_ptr<OtherDevice> otherDevice(const std::string& account, const std::string& password) {
        const Session session = sessionFor(account, password);
        if (session.ssid.empty()) return nullptr;
        // The device frames with the configured pass phrase, which this process's session
        // holds only once its own long connection has started.
        if (user->connection().Pi.empty()) user->connection().Pi = AppConfig::current().socketPassPhrase;
        auto device = std::make_unique<OtherDevice>(loop);
        if (!device->authenticate(session.ssid)) return nullptr;
        return device;
    }
    bool online(std::int64_t uid) const {
        const auto users = service->longConnection()->onlineUsers();
        return std::find(users.begin(), users.end(), uid) != users.end();
    }

    foundation::TemporaryDirectory standinDir;
    standin::Settings settings;
    std::unique_ptr<standin::Service> service;
    // The client's configuration, pointing at the stand-in.
    foundation::Config config;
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

private:
    Screens m_screens;
};

} // namespace school::test
