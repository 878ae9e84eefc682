/*
 * Shared base for the roster tests. It signs in a student session, creates its database tables and
 * loads its name maps before any screen opens. The fake HTTP transport answers from the answers
 * map, and a navigation stack is mounted as the selected second tab of the window's tab bar. Tests
 * set answers[path], push screens with open, and move time with the driver; settle advances half a
 * second so pending answers arrive and animations end. sectionTexts reads ContTableViewCell rows,
 * and teacher builds one entry for the teacher list answers.
 */
#pragma once

// A signed-in session with its per-user database and name files, a chat stack (tab 1 of a
// tab bar) on the key window, the manual clock and the fake HTTP transport answering as the
// security server. Answers are set per path; a path can be held until the test releases it.

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/storage/UserDatabase.h"
#include "contacts/ContTableViewCell.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace roster_test {

using foundation::Value;
using namespace school;

constexpr const char* kStudent = "10201";

class RosterFixture : public school::test::AppTest {
protected:
    RosterFixture() {
        // The session starts as student kStudent with network status 2; the tests use 2 for online
        // and 0 for offline.
        user = Util::getCurrentUserInfo();
        user->identity().uid = kStudent;
        user->setSsid("ssid-of-the-session");
        user->connection().networkStatus = 2;
        // Creating the tables and loading both name maps here means screens and their inserts find
        // them ready.
        UserDatabase files(user);
        EXPECT_TRUE(files.dataBase());
        files.createDBTable();
        files.loadUidXmInfoDic();
        files.loadUidNickInfoDic();
        // The icon plist is written in the test's data directory, where readPlist can read it
        // back.
        user->paths().chatPersonIconPath = dataDir.file("icon_uid.plist");

        // The map is looked up on each request, so changing answers between openings takes effect.
        // A missing path or an answer holding nothing gives a transport failure; anything else is
        // returned as JSON.
        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            const auto answer = answers.find(request.path());
            if (answer == answers.end() || answer->second.isNothing())
                return net::FakeHttpTransport::transportFailure();
            return net::FakeHttpTransport::json(answer->second);
        });

        // The stack is tab 1, so a tab badge set for it is found at viewControllers()[1].
        stack = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({std::make_shared<ui::ViewController>(), stack});
        tabs->setSelectedIndex(1);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    // The driver is released before the window's root is cleared, which lets go of the tab bar and
    // the screens under it.
    ~RosterFixture() override {
        driver.reset();
        window->setRootViewController(nullptr);
    }

    // Pushed as the openers do: the bottom bar hidden, animated.
    template <class T> std::shared_ptr<T> open(std::shared_ptr<T> screen) {
        // open then advances half a second, so the animated push has ended when the test looks at
        // the screen.
        screen->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(screen, true);
        driver->advance(0.5);
        return screen;
    }
    void close() {
        // close pops without animation and settles before returning.
        stack->popViewController(false);
        driver->settle();
    }
    // Answers waiting on the loop come in, and animations end.
    void settle() { driver->advance(0.5); }

    // A cell that is not a ContTableViewCell, or no cell at all, is recorded as "?".
    std::vector<std::vector<std::string>> sectionTexts(ui::TableView& table) {
        std::vector<std::vector<std::string>> out;
        for (int s = 0; s < table.numberOfSections(); ++s) {
            std::vector<std::string> rows;
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                table.scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::None, false);
                auto cell = std::dynamic_pointer_cast<ContTableViewCell>(table.cellForRowAtIndexPath({s, r}));
                rows.push_back(cell ? cell->titleLab->text() + "/" + cell->detailLab->text() : "?");
            }
            out.push_back(rows);
        }
        return out;
    }

    // A file that cannot be read gives Value(), so a key looked up in it never equals a real name.
    Value readPlist(const std::string& path) {
        auto value = foundation::PropertyList::readFile(path);
        return value ? value.value() : Value();
    }

    std::shared_ptr<UserData> user;
    // The answer of each path ("/v2/GetTeachersByStudent"); nothing fails in transport.
    std::map<std::string, Value> answers;
    std::shared_ptr<ui::NavigationController> stack;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};

// uid, nick and kcmc take Values, so tests can pass numbers, strings, nothing or null. The icon
// defaults to "icon-t", which the icon plist checks expect.
inline Value teacher(Value uid, Value nick, const char* xm, Value kcmc, const char* icon = "icon-t") {
    return Value::object({{"uid", std::move(uid)},
                          {"nick", std::move(nick)},
                          {"xm", xm},
                          {"icon", icon},
                          {"kcmc", std::move(kcmc)}});
}

} // namespace roster_test
