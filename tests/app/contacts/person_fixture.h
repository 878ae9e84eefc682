/*
 * Sets up the people screens for tests. The constructor fills in the current user's identity,
 * session id and network status. It installs a responder on the fake HTTP transport that answers
 * from the first `answers` key the request path ends with. It then builds a key window whose tab
 * bar shows the second navigation stack. Tests register answers with `answer` or
 * `failInTransport`, push a screen onto `stack` with `push`, and read back toasts or the frontmost
 * alert. An observer counts "needRefreshFriendList" posts in `friendListRefreshes`.
 */
#pragma once

// The people screens in the chat tab's stack of a two-tab bar on a key window of the default
// 320 x 568 screen: a signed-in parent (uid 1001, account "p1001") with a network and a session,
// the HTTP transport played by the fake (answers by path from `answers`), on the manual clock.

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace person_test {

using foundation::Value;
using namespace school;

class PeopleTest : public school::test::AppTest {
protected:
    PeopleTest() {
        // The fields set below all go on the user object that `getCurrentUserInfo` returns, so
        // screens that read the current user see uid "1001" and account "p1001".
        user = Util::getCurrentUserInfo();
        user->identity().uid = "1001";
        user->identity().account = "p1001";
        user->identity().utype = Value(1);
        user->setSsid("SSID-1");
        user->connection().networkStatus = 2;
        // `answers` is a std::map, so it is walked in key order: when two keys are both suffixes
        // of a path, the smaller key answers.
        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            for (const auto& [path, answer] : answers)
                if (request.path().ends_with(path)) return answer(request);
            // A path with no registered suffix fails in transport rather than hanging.
            return net::FakeHttpTransport::transportFailure();
        });
        window = std::make_shared<ui::Window>();
        tabs = std::make_shared<ui::TabBarController>();
        home = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        stack = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        tabs->setViewControllers({home, stack});
        // Index 1 is `stack`, so pushed screens are the visible ones.
        tabs->setSelectedIndex(1);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        // The lambda captures `this`, so the count lands in the fixture's own
        // `friendListRefreshes`.
        foundation::NotificationCenter::defaultCenter().addObserver(
            observerOwner, "needRefreshFriendList",
            [this](const foundation::Notification&) { ++friendListRefreshes; });
        // Lets the initial window, tab and stack layout finish before any test code runs.
        driver->settle();
    }
    ~PeopleTest() override {
        // The driver is released before the window it was made with.
        driver.reset();
        window.reset();
    }

    // The JSON is captured by value, and registering the same path again replaces the earlier
    // answer.
    void answer(const std::string& path, Value json) {
        answers[path] = [json](const net::FakeHttpTransport::Request&) {
            return net::FakeHttpTransport::json(json);
        };
    }
    void failInTransport(const std::string& path) {
        answers[path] = [](const net::FakeHttpTransport::Request&) {
            return net::FakeHttpTransport::transportFailure();
        };
    }

    // Pushes without animation, then settles so the pushed screen has loaded and its answered
    // requests have arrived before the test looks at it.
    void push(const std::shared_ptr<ui::ViewController>& controller) {
        stack->pushViewController(controller, false);
        driver->settle();
    }

    // The texts of the toasts on the key window and on a view.
    std::vector<std::string> toasts(const ui::View& host) const {
        std::vector<std::string> out;
        for (const auto& toast : Toast::toastsOn(host))
            out.push_back(toast->message());
        return out;
    }
    std::vector<std::string> windowToasts() const { return toasts(*window); }

    // Gives null when no panel is frontmost or the frontmost one is not an AlertView, since the
    // cast fails.
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }

    std::shared_ptr<UserData> user;
    // Keyed by path suffix; each value builds the response for the request it is handed.
    std::map<std::string, std::function<net::HttpResponse(const net::FakeHttpTransport::Request&)>> answers;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> home;
    std::shared_ptr<ui::NavigationController> stack;
    std::unique_ptr<ui::test::Driver> driver;
    // A heap token that lives as long as the fixture, handed to the notification centre as the
    // observer's owner.
    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    int friendListRefreshes = 0;
};

// A person record as "/GetWantUser" answers it.
inline Value personAnswer(std::int64_t uid, std::int64_t relation, std::int64_t utype = 2,
                          Value xbm = Value(1)) {
    // Wraps the record in an "err" 0 envelope and repeats `utype` inside "info". The icon is named
    // from the uid, so uid 2001 gives "head-2001".
    return Value::object(
        {{"err", 0},
         {"data", Value::object({{"utype", utype},
                                 {"uid", uid},
                                 {"status", 1},
                                 {"info", Value::object({{"icon", "head-" + std::to_string(uid)},
                                                         {"xm", "李老师"},
                                                         {"xbm", xbm},
                                                         {"sjhm", ""},
                                                         {"nick", "李雷"},
                                                         {"utype", utype},
                                                         {"relation", relation}})}})}});
}

} // namespace person_test
