/*
 * Builds the apps tab inside a five-stack tab bar for a logged-in session and drives it through
 * the fake HTTP transport. SetUp seeds the current user (uid, user type, ssid, online status,
 * Wi-Fi reachability), creates the user's database tables and routes each request path to a canned
 * answer in the answers map. Tests edit that map before or between appearances. showApps then
 * assembles the stacks, selects the apps tab, shows the window and settles. The other helpers read
 * the grid, the database, the navigation stack, the loading indicator and the requests sent.
 * TearDown drops the screen objects so showApps can run again within one test.
 */
#pragma once

// The apps tab in the main screen's shape (a tab bar of five stacks, the apps tab at index 2)
// for a logged-in session with its database, the service played by the fake transport.

#include "apps/ZRKScrollGridItem.h"
#include "apps/ZRKScrollGridItemView.h"
#include "apps/ZRKScrollGridView.h"
#include "apps/aboutWebPageViewController.h"
#include "apps/appViewController.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace apps_test {

using foundation::Value;
using school::appViewController;

// The session id given to the user; the tests expect it in request bodies and entry addresses but
// in no log line.
inline constexpr const char* kSsid = "ssid-of-the-apps-tab";
// The origin of the fake service's icons and app addresses; expectations are built from it too.
inline constexpr const char* kSite = "http://127.0.0.1:8080";

// An item of the apps list as the service sends it.
inline Value appItem(int id, int orderId, const std::string& name, const std::string& openUrl) {
    // clientId and icon derive from the id: id 31 gives "client-31" and kSite + "/icons/31.png".
    return Value::object({{"id", id},
                          {"orderId", orderId},
                          {"clientId", "client-" + std::to_string(id)},
                          {"platform", "web"},
                          {"userTypes", "1,2,4"},
                          {"pkg", ""},
                          {"name", name},
                          {"icon", std::string(kSite) + "/icons/" + std::to_string(id) + ".png"},
                          {"openUrl", openUrl},
                          {"otherName", name}});
}

// The service's envelope {"err": err, "data": [...]}; a non-zero err with an empty list plays a
// refusal.
inline Value appsAnswer(const std::vector<Value>& items, int err = 0) {
    Value list = Value::array({});
    for (const Value& item : items)
        list.append(item);
    return Value::object({{"err", err}, {"data", list}});
}

// Six apps of a parent, listed out of their order.
inline std::vector<Value> sixApps() {
    // The orderIds run 3,1,6,2,5,4, so sorting by orderId gives 成绩单, 请假条, 作业本, 外部应用, 校园新闻, 课程表.
    // The last app lives on another host.
    const std::string site = kSite;
    return {appItem(31, 3, "作业本", site + "/apps/homework/index.html?ssid="),
            appItem(32, 1, "成绩单", site + "/web/scores?token=old&class=3"),
            appItem(33, 6, "课程表", site + "/web/timetable"),
            appItem(34, 2, "请假条", site + "/web/leave?ssid="),
            appItem(35, 5, "校园新闻", site + "/web/news?ssid="),
            appItem(36, 4, "外部应用", "http://elsewhere.example/app?token=")};
}

class AppsTabFixture : public school::test::AppTest {
protected:
    void SetUp() override {
        // Each test starts from an empty configuration before the current user is read.
        school::AppConfig::set(foundation::Config{});
        user = school::Util::getCurrentUserInfo();
        user->identity().uid = "1001";
        user->identity().utype = Value(1);
        user->setSsid(kSsid);
        // Status 2 with Wi-Fi reachability counts as online; tests set 0 to play offline.
        user->connection().networkStatus = 2;
        env().reachability()->setStatusForTesting(net::Reachability::ReachableViaWiFi);
        // Creates the tables on the user's database, which rows() later queries through user->db.
        school::UserDatabase database(user);
        ASSERT_TRUE(database.dataBase());
        database.createDBTable();
        answers["/v2/getSudoku"] = appsAnswer(sixApps());
        answers["/v2/getAdvertisementPic"] = Value::object({{"err", 1}});
        // The path is looked up when each request arrives, so edits to answers take effect at the
        // next request. A path with no answer gets a transport failure.
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            const auto it = answers.find(r.path());
            if (it == answers.end()) return net::FakeHttpTransport::transportFailure();
            return net::FakeHttpTransport::json(it->second);
        });
    }
    void TearDown() override {
        // Released in the reverse of showApps' construction order; afterwards showApps can build a
        // fresh screen, and nothing here keeps the page alive.
        driver.reset();
        window.reset();
        tabs.reset();
        apps.reset();
    }

    // The main screen with the apps tab (or another apps page) selected, its first answers in.
    void showApps(std::shared_ptr<appViewController> page = nullptr) {
        // A page passed in replaces the default one.
        apps = page ? std::move(page) : std::make_shared<appViewController>();
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        // Only the third stack holds the apps page. The others wrap empty controllers, so
        // selecting tab 0 takes the apps page off screen.
        for (int i = 0; i < 5; ++i)
            stacks.push_back(std::make_shared<school::mainNavViewController>(
                i == 2 ? std::static_pointer_cast<ui::ViewController>(apps)
                       : std::make_shared<ui::ViewController>()));
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers(stacks);
        tabs->setSelectedIndex(2);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        driver = std::make_unique<ui::test::Driver>(window);
        // Lets the first requests be answered and their results laid out before the test looks.
        settle();
    }
    void settle() {
        // Runs queued work, such as delivering answers, until none is left, then lets the driver
        // finish layout and animations.
        loop.runUntilIdle();
        driver->settle();
    }
    // Away to the first tab and back.
    void showAgain() {
        tabs->setSelectedIndex(0);
        settle();
        tabs->setSelectedIndex(2);
        settle();
    }

    // The tiles' titles in grid order.
    std::vector<std::string> tiles() const {
        std::vector<std::string> out;
        const auto& cells = apps->gridView()->arrayOfItemViews();
        // No item views yet means the grid was never filled; that reads as no tiles.
        if (!cells) return out;
        for (const auto& cell : *cells)
            out.push_back(cell->item()->title);
        return out;
    }
    std::shared_ptr<school::ZRKScrollGridItemView> cellTitled(const std::string& title) const {
        const auto& cells = apps->gridView()->arrayOfItemViews();
        if (!cells) return nullptr;
        for (const auto& cell : *cells)
            if (cell->item()->title == title) return cell;
        return nullptr;
    }
    std::vector<Value> rows(const std::string& sql) {
        auto result = user->db->query(sql);
        // A failed query fails the test with the SQL shown and yields no rows.
        EXPECT_TRUE(result) << sql;
        return result ? *result : std::vector<Value>{};
    }
    std::shared_ptr<ui::ViewController> top() { return apps->navigationController()->topViewController(); }
    bool loading() const {
        for (const auto& view : apps->view()->subviews())
            if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view))
                if (!hud->isHiding() && hud->labelText() == "加载中...") return true;
        return false;
    }
    // The service's requests sent (the tiles' pictures left out).
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& path : http->paths())
            if (path.rfind("/v2/", 0) == 0) out.push_back(path);
        return out;
    }

    std::shared_ptr<school::UserData> user;
    std::map<std::string, Value> answers;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<appViewController> apps;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace apps_test
