// A student's rosters against the stand-in over loopback, as a new user meets them: logged in
// through the log-in screen, the student opens "我的老师" and "我的家长" on the chat tab's
// stack as its contacts entry rows do, sees the seeded teachers with their courses and the
// guardians with their relations, and offline, opened again, the same from the cache.

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "contacts/ContTableViewCell.h"
#include "contacts/SParentViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Config.h"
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
#include "standin/Service.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

const core::Duration kWait = core::seconds(5);

class RosterE2E : public school::test::AppTest {
protected:
    RosterE2E() : AppTest(Network::Real) {}

    void SetUp() override {
        standin::Settings settings;
        settings.dataDir = standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = "e2e-roster-pass-phrase-0123456789-abcdefghijklmnopq";
        settings.adminToken = "e2e-roster-admin-token-0123456789";
        service = std::make_unique<standin::Service>(settings);
        auto started = service->start();
        ASSERT_TRUE(started) << started.error().message;
        auto config = foundation::Config::fromValue(service->clientConfig(), "stand-in");
        ASSERT_TRUE(config) << config.error().message;
        AppConfig::set(config.value());

        user = Util::getCurrentUserInfo();
        user->networkStatus = 2;
        user->AccountUidInfoDicPath = foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        user->AccountUidInfoDic = Value(foundation::Dictionary{});
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();

        window = std::make_shared<ui::Window>();
        login = std::make_shared<LoginViewController>();
        nav = std::make_shared<mainNavViewController>(login);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();

        ASSERT_TRUE(driver->tap(login->account()));
        ASSERT_TRUE(driver->type("20230101"));
        ASSERT_TRUE(driver->tap(login->password()));
        ASSERT_TRUE(driver->type("stu0101"));
        driver->dismissKeyboard();
        driver->advance(0.3);
        ASSERT_TRUE(driver->tap(login->loginBtn()));
        driver->advance(LoginViewController::kPerformLoginDelay);
        ASSERT_TRUE(loop.runUntil([&] { return tabs() != nullptr; }, kWait));
        driver->advance(0.4);
        driver->settle();
        tabs()->setSelectedIndex(1);
        driver->settle();
    }

    void TearDown() override {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        login.reset();
        appDelegate.reset();
    }

    std::shared_ptr<MainTabBarViewController> tabs() const {
        return std::dynamic_pointer_cast<MainTabBarViewController>(nav->topViewController());
    }
    std::shared_ptr<ui::NavigationController> chatStack() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers()[1]);
    }

    // As the student's entry rows open them: bottom bar hidden, animated.
    void push(const std::shared_ptr<RosterListViewController>& screen) {
        screen->setHidesBottomBarWhenPushed(true);
        chatStack()->pushViewController(screen, true);
        driver->advance(0.5);
    }
    void back() {
        chatStack()->popToRootViewController(false);
        driver->settle();
    }

    static std::vector<std::string> rows(RosterListViewController& screen) {
        std::vector<std::string> out;
        auto& table = *screen.listtable();
        for (int s = 0; s < table.numberOfSections(); ++s)
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                table.scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::None, false);
                auto cell = std::dynamic_pointer_cast<ContTableViewCell>(table.cellForRowAtIndexPath({s, r}));
                out.push_back(cell ? cell->titleLab->text() + "/" + cell->detailLab->text() : "?");
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool filled(RosterListViewController& screen, std::size_t count) {
        return loop.runUntil([&] { return screen.HUD() == nullptr && rows(screen).size() == count; }, kWait);
    }

    foundation::TemporaryDirectory standinDir;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<UserData> user;
    std::shared_ptr<AppDelegate> appDelegate;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
    std::shared_ptr<LoginViewController> login;
    std::unique_ptr<ui::test::Driver> driver;
};

TEST_F(RosterE2E, AStudentSeesTeachersAndGuardiansAndOfflineTheCache) {
    ASSERT_TRUE(tabs());
    const std::vector<std::string> teachers{"张老师/数学", "张老师/科学", "王老师/语文"};
    const std::vector<std::string> guardians{"刘洋/父亲", "周敏/母亲"};

    auto teacherList = stuTeacherListViewController::initWithGPID(user->uid);
    push(teacherList);
    ASSERT_TRUE(filled(*teacherList, teachers.size()));
    EXPECT_EQ(rows(*teacherList), teachers);
    EXPECT_FALSE(teacherList->noMessageLable());
    back();

    auto parentList = SParentViewController::initWihtUID(user->uid);
    push(parentList);
    ASSERT_TRUE(filled(*parentList, guardians.size()));
    EXPECT_EQ(rows(*parentList), guardians);
    back();

    // Offline, each list shows its cache at once.
    user->networkStatus = 0;
    teacherList = stuTeacherListViewController::initWithGPID(user->uid);
    push(teacherList);
    EXPECT_EQ(rows(*teacherList), teachers);
    back();
    parentList = SParentViewController::initWihtUID(user->uid);
    push(parentList);
    EXPECT_EQ(rows(*parentList), guardians);
}

} // namespace
