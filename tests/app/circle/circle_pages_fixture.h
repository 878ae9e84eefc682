/*
 * Builds the page-level setup shared by the circle page tests. The constructor fixes zone, clock
 * and screen size, fills in the current user's identity and session, creates the per-user tables,
 * and installs a responder that looks each request's path up in `answers`. It then hangs a
 * navigation stack on a visible window and wraps the window in a driver. Tests set `answers` per
 * path, open pages with push, and move time with settle; alert and toasts read back what a page
 * showed.
 */
#pragma once

// One person's page and the post detail page in a navigation stack on a key window of a
// 320 x 568 screen: a signed-in parent (uid 10101, "洋洋爸爸") with the per-user database and a
// session on a reachable network, the circle server played by the fake transport (one answer
// per path; nothing: a transport failure), the seam recording what opens elsewhere, the wall
// clock fixed at 10 March 2026 noon in Shanghai.

#include "circle/DetailViewController.h"
#include "circle/LoadDataModel.h"
#include "circle/PersonInfoViewController.h"
#include "circle/YMTextData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"
#include "tests/support/recording_screens.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace circle_pages_test {

using foundation::Value;
using namespace school;

// Paths the fake transport is keyed by. A key in `answers` must match the request path exactly.
constexpr const char* kLookBlogPath = "/v2/blog/lookBlog";
constexpr const char* kPraiseListPath = "/v2/blog/GetMorePraiseComment";
constexpr const char* kCommentsPath = "/v2/blog/GetMoreComment";
constexpr const char* kPraisePath = "/v2/blog/praise";
constexpr const char* kCommentPath = "/v2/blog/CommentBlog";
constexpr const char* kDeletePath = "/v2/blog/deleBlog";

// `data` is set only when given. For example, circleAnswer(1) is {"err": 1} with no "data" key.
inline Value circleAnswer(int err, Value data = Value()) {
    Value answer = Value::object({{"err", err}});
    if (!data.isNothing()) answer.set("data", std::move(data));
    return answer;
}

// A personalBlog item of the teacher 10102.
inline Value personItem(std::int64_t postId, const std::string& sendTime, int pictures = 0,
                        const std::string& content = "") {
    // The file names are pic-<postId>-<i>, so personItem(7, t, 2) lists "pic-7-0" and "pic-7-1".
    Value files = Value::array({});
    for (int i = 0; i < pictures; ++i)
        files.append("pic-" + std::to_string(postId) + "-" + std::to_string(i));
    return Value::object({{"postId", postId},
                          {"uid", 10102},
                          {"xm", "陈静"},
                          {"nick", "静静"},
                          {"icon", "icon-10102"},
                          {"range", "1,2"},
                          {"content", content.empty() ? "post " + std::to_string(postId) : content},
                          {"files", files},
                          {"sendTime", sendTime},
                          {"topIcon", "cover-10102"}});
}

class CirclePagesTest : public school::test::AppTest {
protected:
    CirclePagesTest() {
        // The zone is set before the fixed date is parsed.
        foundation::setDefaultTimeZone("Asia/Shanghai");
        foundation::setCurrentDateForTesting(
            *foundation::parseDate("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        ui::Screen::main().setSize({320, 568});
        user = Util::getCurrentUserInfo();
        user->identity().uid = "10101";
        user->identity().nickname = "洋洋爸爸";
        user->identity().xm = "刘洋";
        user->identity().utype = 1;
        user->setSsid("ssid-of-the-session");
        user->connection().networkStatus = 2;
        // The tables exist before any page reads or writes the cache.
        UserDatabase files(user);
        EXPECT_TRUE(files.dataBase());
        files.createDBTable();
        // The map is read at each request, so tests can change answers between steps. A missing
        // path or a Value() fails with "The request timed out.", and anything else is returned as
        // JSON.
        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            const auto answer = answers.find(request.path());
            if (answer == answers.end() || answer->second.isNothing())
                return net::FakeHttpTransport::transportFailure("The request timed out.");
            return net::FakeHttpTransport::json(answer->second);
        });
        screens = &recordScreens();
        window = std::make_shared<ui::Window>();
        // An empty root page lies under each pushed page.
        stack = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        // Settles the window once so that each test starts from a laid-out screen.
        driver->settle();
    }
    // The driver is released first, because it was built on the window.
    ~CirclePagesTest() override {
        driver.reset();
        window.reset();
        stack.reset();
    }

    // 0 is the status the tests treat as offline. The constructor sets 2.
    void offline() { user->connection().networkStatus = 0; }
    // Runs the loop until the fake transport has answered everything and the clock has moved on.
    void settle(double seconds = 1.0) {
        // The clock moves first, so timers due within `seconds` fire during the settle.
        driver->advance(seconds);
        driver->settle();
    }
    void push(const std::shared_ptr<ui::ViewController>& page) {
        stack->pushViewController(page, false);
        settle();
    }
    std::shared_ptr<ui::AlertView> alert() const {
        // Null when the frontmost panel is missing or is not an AlertView.
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }
    std::vector<std::string> toasts(const ui::View& host) const {
        std::vector<std::string> out;
        for (const auto& toast : Toast::toastsOn(host))
            out.push_back(toast->message());
        return out;
    }

    std::shared_ptr<UserData> user;
    std::map<std::string, Value> answers;
    school::test::RecordingScreens* screens = nullptr;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> stack;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace circle_pages_test
