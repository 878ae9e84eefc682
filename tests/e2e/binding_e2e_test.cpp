// A parent without students binds one from the "me" tab against the stand-in, as a new user
// does: the scanned activation code finds the student, the binding lists it, its guardians
// show both parents, the same code is refused as bound already, and the release empties the
// list and has the chat tab ask for its groups again.

#include "apps/VQSScanViewController.h"
#include "common/session/UserData.h"
#include "contacts/BindingStateViewController.h"
#include "contacts/BindingStudentInfoViewController.h"
#include "contacts/BindingViewController.h"
#include "contacts/BingNewStuViewController.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScanCapture.h"
#include "platform/ui/TextField.h"
#include "standin/CodePictures.h"
#include "tests/support/e2e_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>

using namespace school;

namespace {

using foundation::Value;

class BindingE2E : public school::test::E2ETest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        ASSERT_NO_FATAL_FAILURE(logIn("13900000020", "parent20"));
        // The chat tab has been shown once, so it follows the group list's notifications.
        mainTabBar()->setSelectedIndex(1);
        driver->settle();
        mainTabBar()->setSelectedIndex(4);
        driver->settle();
    }

    std::shared_ptr<ui::NavigationController> meStack() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(mainTabBar()->viewControllers()[4]);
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
    // From the bound students: the add row, the stand-in's picture of a parent's code held in
    // front of the camera, the confirm screen.
    std::shared_ptr<BingNewStuViewController> scanTheCode() {
        if (!driver->tap("'添加帐号'")) return nullptr;
        auto scan = waitForTop<VQSScanViewController>();
        if (!scan) return nullptr;
        media::Camera::shared().setSource(standin::CodePictures::folder(service->store()) +
                                          "/3Z7CTYTPJ738.png");
        driver->advance(VQSScanViewController::kStartDelay + ui::ScanCapture::kFrameInterval);
        return waitForTop<BingNewStuViewController>();
    }
};

TEST_F(BindingE2E, AParentBindsAStudentSeesBothGuardiansAndReleasesIt) {
    ASSERT_TRUE(mainTabBar());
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
    EXPECT_EQ(user->identity().bindStuArray[0]["xm"], Value("陈悦"));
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
    EXPECT_EQ(user->identity().bindStuArray.size(), 0u);
    EXPECT_TRUE(loop.runUntil([&] { return groupListRequests() > asked; }, kWait));
}

} // namespace
