// Scanning against the stand-in, as new users do it, with pictures held in front of the
// camera: a student fills the log-in screen's account from the stand-in's picture of the
// student's own activation code; a parent scans the account code that a teacher's add-friend
// screen shows (a picture of that screen, taken on the teacher's phone) and reaches the
// teacher's card.

#include "apps/VQSScanViewController.h"
#include "contacts/AddFndViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "platform/media/Camera.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScanCapture.h"
#include "platform/ui/TextField.h"
#include "standin/CodePictures.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace school;

namespace {

using foundation::Value;

class ScanE2E : public school::test::E2ETest {
protected:
    // The scan screen on top of a stack, once it reads the camera.
    std::shared_ptr<VQSScanViewController>
    scanScreenOn(const std::shared_ptr<ui::NavigationController>& stack) {
        auto scan = std::dynamic_pointer_cast<VQSScanViewController>(stack->topViewController());
        if (!scan) return nullptr;
        driver->advance(ui::ViewController::kTransitionDuration + VQSScanViewController::kStartDelay);
        return scan->isScanning() ? scan : nullptr;
    }
    // The camera's next frame is taken, and what it leads to runs until done holds.
    bool untilAfterFrame(const std::function<bool()>& done) {
        driver->advance(ui::ScanCapture::kFrameInterval);
        const bool ok = loop.runUntil(done, kWait);
        driver->advance(0.5); // the screens that follow slide in
        return ok;
    }
    std::string codePicture(const std::string& code) {
        return standin::CodePictures::folder(service->store()) + "/" + code + ".png";
    }
};

TEST_F(ScanE2E, AStudentsOwnCodeFillsTheLogInScreensAccount) {
    // The QR button beside the account field is the screen's first button.
    const auto buttons = driver->findAll("Button");
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(driver->tap(buttons.front()));
    auto scan = scanScreenOn(nav);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->topTitle()->text(), "扫描电子学生证或禾岚名片上的二维码可以快速输入帐号");

    media::Camera::shared().setSource(codePicture("K9RW2HQ7TNXE"));
    ASSERT_TRUE(untilAfterFrame([&] { return nav->topViewController() == login; }));
    EXPECT_EQ(login->account()->text(), "202301010001");
    // The student goes on to log in with it.
    ASSERT_NO_FATAL_FAILURE(logIn("202301010001", "stu0101"));
}

TEST_F(ScanE2E, AParentReadsTheAccountCodeATeachersPhoneShows) {
    // The teacher's phone: the add-friend screen with her account's code.
    ASSERT_NO_FATAL_FAILURE(logIn("13800000001", "teach001"));
    mainTabBar()->setSelectedIndex(1);
    chatStack()->pushViewController(std::make_shared<AddFndViewController>(), false);
    driver->settle();
    auto shown = ui::Renderer::snapshot(*window, 2.0)->toImage();

    // The parent's phone.
    startClientAfresh();
    ASSERT_NO_FATAL_FAILURE(logIn("13900000020", "parent20"));
    mainTabBar()->setSelectedIndex(1);
    auto add = std::make_shared<AddFndViewController>();
    chatStack()->pushViewController(add, false);
    driver->settle();
    ASSERT_TRUE(driver->tap("'扫一扫'"));
    auto scan = scanScreenOn(chatStack());
    ASSERT_TRUE(scan);

    media::Camera::shared().showPicture(shown);
    std::shared_ptr<PersonDetailViewController> card;
    ASSERT_TRUE(untilAfterFrame([&] {
        card = std::dynamic_pointer_cast<PersonDetailViewController>(chatStack()->topViewController());
        return card != nullptr;
    }));
    auto teacher = service->store().userByAccount("13800000001");
    ASSERT_TRUE(teacher);
    EXPECT_EQ(card->uid(), std::to_string(teacher->uid));
    // The scan screen stays beneath the card.
    const auto& screens = chatStack()->viewControllers();
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[1], add);
    EXPECT_EQ(screens[2], scan);
}

} // namespace
