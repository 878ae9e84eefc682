/*
 * Gives the "me" tab tests a set-up session and a fake server. SetUp points the app config at a
 * local security server and sends every request to a responder that looks its path up in
 * `answers`. It then fills the session with a logged-in parent whose password is stored as an MD5
 * digest. Tests call answer() per path, then show() a root controller, and drive it through
 * `driver` until TearDown closes the window. alertText() and toasts() read what the window shows.
 */
#pragma once

// The "me" tab's screens on a window of their own, inside a navigation stack, with a session
// set by hand and a fake security server whose answers each test sets per path.

#include "common/longconn/StringMd5.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/Toast.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace me_test {

using namespace school;
using foundation::Value;

// The fake transport sees paths that start with "/v2", as this base does, so keys given to
// answer() take the form "/v2/UpdateUser".
inline constexpr const char* kBase = "https://127.0.0.1:8090/v2";
inline constexpr const char* kSsid = "ssid-me-0123456789abcdef";
// Plain text for tests that type it; the session holds only its MD5 hex digest, set below.
inline constexpr const char* kPassword = "oldpass1";

class MeTest : public school::test::AppTest {
protected:
    void SetUp() override {
        foundation::Config config;
        config.securityServer = kBase;
        config.serviceHotline = "400-800-1234";
        AppConfig::set(config);
        // A path with no entry, or one set to nullopt, gets a transport failure, so a test that
        // never calls answer() for a path sees the request fail rather than succeed.
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            const auto it = answers.find(r.path());
            if (it == answers.end() || !it->second) return net::FakeHttpTransport::transportFailure();
            return net::FakeHttpTransport::jsonText(*it->second);
        });
        // The session the app code reads, filled field by field so the screens start logged in
        // without a log-in round trip.
        user = Util::getCurrentUserInfo();
        user->identity().account = "13900000001";
        user->identity().uid = "2001";
        user->setSsid(kSsid);
        user->setPassword(md5HexDigest(kPassword));
        user->identity().nickname = "洋洋妈";
        user->identity().xm = "刘洋";
        user->identity().utype = Value(1);
        // 2 is the connected status in these tests; tests set 0 to go offline and back to 2 to
        // reconnect.
        user->connection().networkStatus = 2;
        user->paths().settingPath = foundation::Paths::documentsDirectory() + "/setting.plist";
        // The settings file's path and contents are set in the session here; settingsFile() reads
        // back whatever the screens wrote to that path.
        user->settingDic = Value::object({{"s1", "YES"},
                                          {"s2", "YES"},
                                          {"s3", "NO"},
                                          {"s4", "YES"},
                                          {"s5", "YES"},
                                          {"s6", "YES"},
                                          {"s7", "YES"},
                                          {"s8", "YES"},
                                          {"s9", "YES"}});
    }
    // Releases the window at the end of each test, so the next test starts with no screen shown.
    void TearDown() override { close(); }

    // `root` at the bottom of a navigation stack on a new key window.
    void show(const std::shared_ptr<ui::ViewController>& root) {
        // Each show() replaces the previous window, stack and driver, so earlier screens cannot
        // receive taps.
        close();
        window = std::make_shared<ui::Window>();
        nav = std::make_shared<mainNavViewController>(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // The driver is bound to this window, so it is rebuilt on each show() and dropped by
        // close().
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    void close() {
        // Returns early when nothing has been shown, so TearDown can call it whether or not show()
        // ran.
        if (!window) return;
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
    }
    // The answer of the fake server for a path ("/v2/feedback"); nothing: a transport failure.
    void answer(const std::string& path, std::optional<std::string> json) { answers[path] = std::move(json); }

    std::shared_ptr<ui::AlertView> frontAlert() const {
        // Null when no panel is up or the frontmost panel is not an AlertView.
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }
    // Title and message of the alert that shows, "" when none does.
    std::string alertText() const {
        auto alert = frontAlert();
        // An alert with an empty title reads as "|message", which is why callers compare against
        // "|" + text.
        return alert ? alert->title() + "|" + alert->message() : std::string();
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& t : Toast::toastsOn(*window))
            out.push_back(t->message());
        return out;
    }
    Value settingsFile() const {
        // A missing or unreadable file gives an empty Value instead of failing the test here.
        return foundation::PropertyList::readFile(user->paths().settingPath).valueOr(Value());
    }

    std::shared_ptr<UserData> user;
    std::map<std::string, std::optional<std::string>> answers;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace me_test
