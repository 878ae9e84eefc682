#pragma once

// The log-in screen on a window of its own, on a manual clock, against a small security and
// API server on loopback whose answers each test may replace.

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/net/FakeSocketClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "common/session/AppConfig.h"
#include "shell/CheckVersionModel.h"
#include "shell/HtmlGuaid.h"
#include "common/requests/HttpManager.h"
#include "common/images/ImageLoading.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "common/longconn/SocketShared.h"
#include "common/widgets/Toast.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "tests/platform/net/TestHttpServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

inline const DemoAccount kStudent{"20230101", "stu0101", 1001, 4, "小洋", "刘小洋", false};
inline const DemoAccount kParent{"13900000001", "parent01", 2001, 1, "洋洋妈", "刘洋", false};
inline const DemoAccount kTeacher{"13800000001", "teach001", 3001, 2, "王老师", "王丽", true};

// "/v2/login", "/v2/GetUserByUid", "/v2/pushVersion", "/v2/logout", "/v2/app/version" and
// "/v2/app/putToken" of a service that knows the three demo accounts. An answer set for a
// path replaces what the service would say.
class FakeService {
public:
    struct Request {
        std::string path;
        Value body;
    };

    FakeService() {
        for (const char* path : {"/v2/login", "/v2/GetUserByUid", "/v2/pushVersion", "/v2/logout",
                                 "/v2/app/version", "/v2/app/putToken"})
            m_server.server().Post(path, [this, path = std::string(path)](const httplib::Request& request,
                                                                          httplib::Response& response) {
                std::shared_ptr<net::test::Gate> gate;
                {
                    std::lock_guard lock(m_mutex);
                    if (auto it = m_held.find(path); it != m_held.end()) gate = it->second;
                }
                if (gate) gate->wait();
                response.set_content(answer(path, request.body), "application/json");
            });
        m_server.start();
    }

    // The server stops before the answers and records it reads go.
    ~FakeService() {
        release();
        m_server.stop();
    }

    std::string base() const { return m_server.url("/v2"); }

    void setAnswer(const std::string& path, std::optional<std::string> json) {
        std::lock_guard lock(m_mutex);
        if (json)
            m_answers[path] = *json;
        else
            m_answers.erase(path);
    }
    // Answers to the path wait until release() (bounded by the gate).
    void hold(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_held[path] = std::make_shared<net::test::Gate>();
    }
    bool isHolding(const std::string& path) {
        std::lock_guard lock(m_mutex);
        auto it = m_held.find(path);
        return it != m_held.end() && it->second->entered();
    }
    void release() {
        std::lock_guard lock(m_mutex);
        for (auto& [path, gate] : m_held)
            gate->open();
        m_held.clear();
    }
    std::vector<Request> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& r : requests())
            out.push_back(r.path);
        return out;
    }
    std::vector<Value> bodies(const std::string& path) {
        std::vector<Value> out;
        for (const auto& r : requests())
            if (r.path == path) out.push_back(r.body);
        return out;
    }
    std::size_t count(const std::string& path) { return bodies(path).size(); }
    void clearRequests() {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }
    static std::string ssidOf(const DemoAccount& a) {
        return "ssid-" + std::to_string(a.uid) + "-0123456789";
    }

private:
    std::string answer(const std::string& path, const std::string& text) {
        std::lock_guard lock(m_mutex);
        auto body = foundation::json::parse(text);
        m_requests.push_back({path, body ? body.value() : Value()});
        if (auto it = m_answers.find(path); it != m_answers.end()) return it->second;
        const Value request = body ? body.value() : Value();
        Value out;
        if (path == "/v2/login") {
            out = Value::object({{"state", 10}});
            for (const auto* a : {&kStudent, &kParent, &kTeacher}) {
                if (request["account"].stringValue() != a->account) continue;
                if (request["password"].stringValue() != crypto::md5Hex(a->password))
                    out = Value::object({{"state", 9}});
                else
                    out = Value::object(
                        {{"state", 0}, {"info", Value::object({{"ssid", ssidOf(*a)}, {"uid", a->uid}})}});
            }
        } else if (path == "/v2/GetUserByUid") {
            out = Value::object({{"err", 2}});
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
                out = Value::object({{"err", 0}, {"data", data}});
            }
        } else if (path == "/v2/pushVersion") {
            out = Value::object({{"status", 0}});
        } else if (path == "/v2/logout") {
            out = Value::object({{"err", 0}});
        } else if (path == "/v2/app/version") {
            out = Value::object({{"status", 1}, {"url", "http://127.0.0.1:1/update"}});
        } else {
            out = Value::object({{"status", 0}});
        }
        return foundation::json::write(out).valueOr("{}");
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::map<std::string, std::shared_ptr<net::test::Gate>> m_held;
    std::vector<Request> m_requests;
    net::test::TestHttpServer m_server;
};

// Every name the road posts or hears, in order.
class Posted {
public:
    Posted() {
        for (const char* name :
             {"reconnectSocket", "reloadUnreadMsg", "againGetBannerPic", "fillInLastLoginData",
              "didConnectToHost", CheckVersionModel::kCheckEndedWithoutLoginNotification})
            core::NotificationCenter::defaultCenter().addObserver(
                m_owner, name, [this](const core::Notification& n) { names.push_back(n.name); });
    }
    std::size_t count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
    std::vector<std::string> names;

private:
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousMetrics = graphics::FontMetrics::setCurrent(graphics::FontMetrics::fixed());
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        foundation::Paths::setDataRoot(dataDir.path());
        foundation::UserDefaults::resetStandard();
        Util::resetSharedInstancesForTesting();
        CheckVersionModel::resetForTesting();
        ImageLoading::resetForTesting();
        useServer(service.base());
        SocketShared::setFactoryForTesting([this](core::RunLoop& l) {
            fake = std::make_shared<net::FakeSocketClient>(l);
            return fake;
        });
        previousSink = core::Log::setSink([this](std::string_view line) { logLines.emplace_back(line); });
        user = Util::getCurrentUserInfo();
        user->networkStatus = 2;
        user->AccountUidInfoDicPath = foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        user->AccountUidInfoDic = Value(foundation::Dictionary{});
        posted = std::make_unique<Posted>();
    }

    void TearDown() override {
        closeWindow();
        core::Log::setSink(previousSink);
        SocketShared::resetForTesting();
        HttpManager::resetForTesting();
        HtmlGuaid::resetForTesting();
        CheckVersionModel::resetForTesting();
        Util::resetSharedInstancesForTesting();
        foundation::UserDefaults::resetStandard();
        foundation::Paths::setDataRoot("");
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        graphics::FontMetrics::setCurrent(previousMetrics);
    }

    // Points the security and API servers at `base`; the web site at `web`.
    void useServer(const std::string& base, const std::string& web = "http://127.0.0.1:8080") {
        foundation::Config config;
        config.securityServer = base;
        config.apiServer = base;
        config.webServer = web;
        config.socketPassPhrase = "Lc7#pQ2!vX9$mR4&tY6*wZ1(nB8)kD3-hF5+gJ0=sA2?eU7@iO4.";
        AppConfig::set(config);
        HttpManager::resetForTesting();
    }
    // A server that refuses connections: every request fails in transport.
    void useUnreachableServer() { useServer("http://127.0.0.1:1/v2"); }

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

    // Real I/O (the HTTP worker) until pred holds, then a settled window.
    bool waitUntil(const std::function<bool()>& pred) {
        const bool ok = loop.runUntil(pred, core::seconds(5));
        if (driver) driver->settle();
        return ok;
    }
    std::shared_ptr<MainTabBarViewController> mainTabBar() const {
        return nav ? std::dynamic_pointer_cast<MainTabBarViewController>(nav->topViewController()) : nullptr;
    }
    // Until the main tab bar is on top and its push has ended.
    bool waitForMainTabBar() {
        const bool ok = waitUntil([this] { return mainTabBar() != nullptr; });
        driver->advance(0.4);
        return ok;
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
        ASSERT_TRUE(waitForMainTabBar());
    }

    // The messages of the toasts on a view, oldest first.
    static std::vector<std::string> toastsOn(const ui::View& host) {
        std::vector<std::string> out;
        for (const auto& t : Toast::toastsOn(host))
            out.push_back(t->message());
        return out;
    }
    std::shared_ptr<ui::AlertPanel> frontAlert() const { return ui::AlertPanel::frontmost(*window); }

    bool logged(std::string_view line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }
    bool anyLogContains(std::string_view text) const {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory dataDir;
    FakeService service;
    std::shared_ptr<const graphics::FontMetrics> previousMetrics;
    std::shared_ptr<net::FakeSocketClient> fake;
    std::shared_ptr<UserData> user;
    std::unique_ptr<Posted> posted;
    std::vector<std::string> logLines;
    core::Log::Sink previousSink;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
    std::shared_ptr<LoginViewController> login;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace login_test
