// A parent without students binds one from the "me" tab against the stand-in, as a new user
// does: the scanned activation code finds the student, the binding lists it, its guardians
// show both parents, the same code is refused as bound already, and the release empties the
// list and has the chat tab ask for its groups again.

#include "apps/VQSScanViewController.h"
#include "common/session/AppConfig.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "contacts/BindingStateViewController.h"
#include "contacts/BindingStudentInfoViewController.h"
#include "contacts/BindingViewController.h"
#include "contacts/BingNewStuViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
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
#include <mutex>
#include <string>

using namespace school;

namespace {

using foundation::Value;

const core::Duration kWait = core::seconds(5);

class BindingE2E : public school::test::AppTest {
protected:
    BindingE2E() : AppTest(Network::Real) {}

    void SetUp() override {
        standin::Settings settings;
        settings.dataDir = standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = "e2e-binding-pass-phrase-0123456789-abcdefghijklmnop";
        settings.adminToken = "e2e-binding-admin-token-012345678";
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
        ASSERT_TRUE(driver->type("13900000020"));
        ASSERT_TRUE(driver->tap(login->password()));
        ASSERT_TRUE(driver->type("parent20"));
        driver->dismissKeyboard();
        driver->advance(0.3);
        ASSERT_TRUE(driver->tap(login->loginBtn()));
        driver->advance(LoginViewController::kPerformLoginDelay);
        ASSERT_TRUE(loop.runUntil([&] { return tabs() != nullptr; }, kWait));
        driver->advance(0.4);
        driver->settle();
        // The chat tab has been shown once, so it follows the group list's notifications.
        tabs()->setSelectedIndex(1);
        driver->settle();
        tabs()->setSelectedIndex(4);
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
    std::shared_ptr<ui::NavigationController> meStack() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers()[4]);
    }
    template <class T> std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(meStack()->topViewController());
    }
    template <class T> std::shared_ptr<T> waitForTop() {
        std::shared_ptr<T> found;
        loop.runUntil([&] { return (found = top<T>()) != nullptr; }, kWait);
        driver->advance(0.5);
        return found;
    }
    std::size_t groupListRequests() const {
        std::lock_guard lock(logMutex);
        return static_cast<std::size_t>(
            std::count_if(logLines.begin(), logLines.end(), [](const std::string& l) {
                return l.find("POST /v2/queryCtgList") != std::string::npos;
            }));
    }
    std::string alertMessage() const {
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
        return alert ? alert->message() : std::string();
    }
    // From the bound students: the add row, a scanned parent's code, the confirm screen.
    std::shared_ptr<BingNewStuViewController> scanTheCode() {
        if (!driver->tap("'添加帐号'")) return nullptr;
        auto scan = waitForTop<VQSScanViewController>();
        if (!scan) return nullptr;
        scan->showNextVCWithScanResult("1:PB2023010201");
        return waitForTop<BingNewStuViewController>();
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

TEST_F(BindingE2E, AParentBindsAStudentSeesBothGuardiansAndReleasesIt) {
    ASSERT_TRUE(tabs());
    ASSERT_TRUE(driver->tap("'绑定学生'"));
    auto list = waitForTop<BindingViewController>();
    ASSERT_TRUE(list);
    auto rows = [&] { return list->table()->numberOfRowsInSection(0); };
    ASSERT_TRUE(loop.runUntil([&] { return list->table()->tag() == 1; }, kWait))
        << "a parent without students";
    EXPECT_EQ(rows(), 1);

    auto confirm = scanTheCode();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->nameLab->text(), "陈悦");
    confirm->relationTF->setText("妈妈");
    ASSERT_TRUE(driver->tap(confirm->bindButton));
    ASSERT_TRUE(loop.runUntil([&] { return top<BindingViewController>() == list && rows() == 2; }, kWait));
    EXPECT_EQ(user->bindStuArray[0]["xm"], Value("陈悦"));
    driver->advance(0.5);

    // Her guardians: the parent she had and the new one.
    ASSERT_TRUE(driver->tap(list->table()->cellForRowAtIndexPath({0, 0})));
    auto detail = waitForTop<BindingStudentInfoViewController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(loop.runUntil([&] { return detail->fullName() == "陈悦"; }, kWait));
    ASSERT_TRUE(driver->tap("'绑定情况'"));
    auto guardians = waitForTop<BindingStateViewController>();
    ASSERT_TRUE(guardians);
    ASSERT_TRUE(loop.runUntil([&] { return guardians->uids().size() == 2; }, kWait));
    EXPECT_TRUE(driver->exists("'孙丽'"));
    EXPECT_TRUE(driver->exists("'陈静'"));
    meStack()->popToViewController(list, false);
    driver->settle();

    // The same code again.
    confirm = scanTheCode();
    ASSERT_TRUE(confirm);
    confirm->relationTF->setText("妈妈");
    ASSERT_TRUE(driver->tap(confirm->bindButton));
    ASSERT_TRUE(loop.runUntil([&] { return alertMessage() == "绑定关系已存在"; }, kWait));
    ASSERT_TRUE(driver->pressAlertButton(0));
    meStack()->popToViewController(list, false);
    driver->settle();

    // The release.
    ASSERT_TRUE(driver->tap(list->table()->cellForRowAtIndexPath({0, 0})));
    ASSERT_TRUE(waitForTop<BindingStudentInfoViewController>());
    const std::size_t asked = groupListRequests();
    ASSERT_TRUE(driver->tap("'解除绑定'"));
    ASSERT_TRUE(loop.runUntil([&] { return top<BindingViewController>() == list && rows() == 1; }, kWait));
    EXPECT_EQ(user->bindStuArray.size(), 0u);
    EXPECT_TRUE(loop.runUntil([&] { return groupListRequests() > asked; }, kWait));
}

} // namespace
