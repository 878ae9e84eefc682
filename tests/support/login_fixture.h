#pragma once

// The log-in screen on a window of its own, on a manual clock, against a fake security and API
// service whose answers each test may replace.

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/Toast.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/CheckVersionModel.h"
#include "shell/LastLoginRecord.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace school;

namespace login_test {

using foundation::Value;

struct DemoAccount {
    std::string account;
    std::string password;
    std::int64_t uid;
    int utype;
    std::string nick;
    std::string xm;
    bool hasCover;
};

inline const DemoAccount kStudent{"202301010001", "stu0101", 1001, 4, "小洋", "刘小洋", false};
inline const DemoAccount kParent{"13900000001", "parent01", 2001, 1, "洋洋妈", "刘洋", false};
inline const DemoAccount kTeacher{"13800000001", "teach001", 3001, 2, "王老师", "王丽", true};

// A last log-in record in the defaults, as the main tab bar leaves it.
inline void rememberLogin(const DemoAccount& a) {
    const LastLoginRecord record{a.account, crypto::md5Hex(a.password)};
    ASSERT_TRUE(foundation::UserDefaults::standard().setObject(LastLoginRecord::kDefaultsKey, record.pack()));
}

// "/v2/login", "/v2/GetUserByUid", "/v2/pushVersion", "/v2/logout", "/v2/app/version" and
// "/v2/app/putToken" of a service that knows the three demo accounts, answering through the
// test's fake transport. An answer set for a path replaces what the service would say. Other
// paths are not found (404); a request to any other address fails in transport.
class FakeService {
public:
    using Request = net::FakeHttpTransport::Request;

    std::string base() const { return "https://127.0.0.1:8090/v2"; }

    // What the transport asks for each request: recorded, then answered.
    net::FakeHttpTransport::Responder responder() {
        return [this](const Request& request) { return respond(request); };
    }

    void setAnswer(const std::string& path, std::optional<std::string> json) {
        if (json)
            m_answers[path] = *json;
        else
            m_answers.erase(path);
    }
    const std::vector<Request>& requests() const { return m_requests; }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : m_requests)
            out.push_back(r.path());
        return out;
    }
    std::vector<Value> bodies(const std::string& path) const {
        std::vector<Value> out;
        for (const auto& r : m_requests)
            if (r.path() == path) out.push_back(r.body);
        return out;
    }
    std::size_t count(const std::string& path) const { return bodies(path).size(); }
    void clearRequests() { m_requests.clear(); }
    static std::string ssidOf(const DemoAccount& a) {
        return "ssid-" + std::to_string(a.uid) + "-0123456789";
    }

private:
    net::HttpResponse respond(const Request& r) {
        if (!r.url.starts_with(base() + "/")) return net::FakeHttpTransport::transportFailure();
        const std::string path = r.path();
        static const std::set<std::string> kPaths = {"/v2/login",  "/v2/GetUserByUid", "/v2/pushVersion",
                                                     "/v2/logout", "/v2/app/version",  "/v2/app/putToken"};
        if (!kPaths.contains(path)) {
            net::HttpResponse notFound;
            notFound.failure = net::HttpFailure::Status;
            notFound.status = 404;
            notFound.error = "HTTP 404";
            return notFound;
        }
        m_requests.push_back(r);
        if (auto it = m_answers.find(path); it != m_answers.end())
            return net::FakeHttpTransport::jsonText(it->second);
        return net::FakeHttpTransport::json(answer(path, r.body));
    }

    static Value answer(const std::string& path, const Value& request) {
        if (path == "/v2/login") {
            Value out = Value::object({{"state", 10}});
            for (const auto* a : {&kStudent, &kParent, &kTeacher}) {
                if (request["account"].stringValue() != a->account) continue;
                if (request["password"].stringValue() != crypto::md5Hex(a->password))
                    out = Value::object({{"state", 9}});
                else
                    out = Value::object(
                        {{"state", 0}, {"info", Value::object({{"ssid", ssidOf(*a)}, {"uid", a->uid}})}});
            }
            return out;
        }
        if (path == "/v2/GetUserByUid") {
            for (const auto* a : {&kStudent, &kParent, &kTeacher}) {
                if (request["data"]["uid"].integerValue() != a->uid) continue;
                Value data = Value::object({{"sjhm", "13700000000"},
                                            {"uid", a->uid},
                                            {"xbm", "1"},
                                            {"nick", a->nick},
                                            {"xm", a->xm},
                                            {"icon", "icon" + std::to_string(a->uid)}});
                if (a->hasCover) data.set("topIcon", "cover" + std::to_string(a->uid));
                data.set("utype", a->utype);
                return Value::object({{"err", 0}, {"data", data}});
            }
            return Value::object({{"err", 2}});
        }
        if (path == "/v2/logout") return Value::object({{"err", 0}});
        if (path == "/v2/app/version")
            return Value::object({{"status", 1}, {"url", "http://127.0.0.1:1/update"}});
        return Value::object({{"status", 0}});
    }

    std::map<std::string, std::string> m_answers;
    std::vector<Request> m_requests;
};

// Every name the road posts or hears, in order.
class Posted {
public:
    Posted() {
        for (const char* name :
             {"reconnectSocket", "reloadUnreadMsg", "againGetBannerPic", "fillInLastLoginData",
              "didConnectToHost", CheckVersionModel::kCheckEndedWithoutLoginNotification})
            foundation::NotificationCenter::defaultCenter().addObserver(
                m_owner, name, [this](const foundation::Notification& n) { names.push_back(n.name); });
    }
    std::size_t count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
    std::vector<std::string> names;

private:
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

class LoginTest : public school::test::AppTest {
protected:
    void SetUp() override {
        http->setResponder(service.responder());
        useServer(service.base());
        user = Util::getCurrentUserInfo();
        user->connection().networkStatus = 2;
        user->paths().AccountUidInfoDicPath =
            foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        user->contacts().AccountUidInfoDic = Value(foundation::Dictionary{});
        posted = std::make_unique<Posted>();
    }

    void TearDown() override { closeWindow(); }

    // Points the security and API servers at `base`; the web site at `web`.
    void useServer(const std::string& base, const std::string& web = "http://127.0.0.1:8080") {
        foundation::Config config;
        config.securityServer = base;
        config.apiServer = base;
        config.webServer = web;
        config.socketPassPhrase = "Lc7#pQ2!vX9$mR4&tY6*wZ1(nB8)kD3-hF5+gJ0=sA2?eU7@iO4.";
        AppConfig::set(config);
    }
    // A server that refuses connections: every request fails in transport.
    void useUnreachableServer() { useServer("http://127.0.0.1:1/v2"); }

    // A new start of the program on the same device: a new session record that has loaded the
    // account map, as the launch does, and the screen gone.
    void restartApp() {
        closeWindow();
        restart();
        user = Util::getCurrentUserInfo();
        user->connection().networkStatus = 2;
        user->paths().AccountUidInfoDicPath =
            foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        if (auto map = foundation::PropertyList::readFile(user->paths().AccountUidInfoDicPath))
            user->contacts().AccountUidInfoDic = std::move(map).value();
        service.clearRequests();
        posted = std::make_unique<Posted>();
    }

    // A window whose root is a navigation stack with a new log-in screen, as at start-up.
    void showLoginScreen() {
        closeWindow();
        window = std::make_shared<ui::Window>();
        login = std::make_shared<LoginViewController>();
        nav = std::make_shared<mainNavViewController>(login);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    void closeWindow() {
        if (!window) return;
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        login.reset();
    }

    // Runs what the loop has ready: the fake service's answers and all they set off.
    void settle() {
        if (driver)
            driver->settle();
        else
            loop.runUntilIdle();
    }
    std::shared_ptr<MainTabBarViewController> mainTabBar() const {
        return nav ? std::dynamic_pointer_cast<MainTabBarViewController>(nav->topViewController()) : nullptr;
    }
    // The answers, then the main tab bar's push to its end; whether it is on top.
    bool settleOnMainTabBar() {
        settle();
        const bool shown = mainTabBar() != nullptr;
        driver->advance(0.4);
        return shown;
    }
    std::size_t mainTabBarsInStack() const {
        std::size_t n = 0;
        for (const auto& c : nav->viewControllers())
            n += std::dynamic_pointer_cast<MainTabBarViewController>(c) != nullptr;
        return n;
    }

    // A tap at the view's centre, as a finger would.
    bool tap(const std::shared_ptr<ui::View>& view) { return driver->tap(view); }
    void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(tap(field));
        ASSERT_TRUE(driver->type(text));
    }
    // Types both fields and taps the log-in button; the request goes after 0.5 s.
    void enterAndTapLogin(const std::string& account, const std::string& password) {
        typeInto(login->account(), account);
        typeInto(login->password(), password);
        driver->dismissKeyboard();
        driver->advance(0.3);
        ASSERT_TRUE(tap(login->loginBtn()));
        driver->advance(LoginViewController::kPerformLoginDelay);
    }
    void manualLogin(const DemoAccount& a) {
        enterAndTapLogin(a.account, a.password);
        ASSERT_TRUE(settleOnMainTabBar());
    }

    // The messages of the toasts on a view, oldest first.
    static std::vector<std::string> toastsOn(const ui::View& host) {
        std::vector<std::string> out;
        for (const auto& t : Toast::toastsOn(host))
            out.push_back(t->message());
        return out;
    }
    std::shared_ptr<ui::AlertPanel> frontAlert() const { return ui::AlertPanel::frontmost(*window); }

    FakeService service;
    std::shared_ptr<UserData> user;
    std::unique_ptr<Posted> posted;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
    std::shared_ptr<LoginViewController> login;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace login_test
