// The scan screen on the manual clock: its appearance, the camera's start 0.2 s later, leaving
// before it, the permission and torch, unreadable codes, and the result screen.

#include "platform/media/SystemSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "scan_fixture.h"

namespace scan_test {
namespace {

using school::test::frameWith;
using school::test::qrCode;

class ScanScreenTest : public ScanFixture {};

TEST_F(ScanScreenTest, TheCameraStartsAFifthOfASecondAfterTheScreenAppears) {
    open("isAddFriend", "将取景框对准好友的二维码即可扫描", false);
    EXPECT_EQ(scan->title(), "扫描二维码");
    EXPECT_FALSE(stack->isNavigationBarHidden());
    // Laid out below the navigation bar.
    EXPECT_EQ(scan->view()->frame().minY(), stack->navigationBar()->frame().maxY());
    EXPECT_EQ(busyText(), "相机启动中");
    EXPECT_TRUE(driver->exists("Label'将取景框对准好友的二维码即可扫描'"));
    driver->advance(VQSScanViewController::kStartDelay - 0.01);
    EXPECT_FALSE(scan->isScanning());
    driver->advance(0.01);
    EXPECT_TRUE(scan->isScanning());
    EXPECT_EQ(busyText(), "");
    EXPECT_TRUE(scan->qRScanView()->isScanAnimating());
    EXPECT_EQ(scan->view()->backgroundColor(), ui::Color::clear());

    // A screen above it stops the camera; coming back starts it again, with the same views.
    stack->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE(scan->isScanning());
    EXPECT_FALSE(scan->qRScanView()->isScanAnimating());
    stack->popViewController(false);
    EXPECT_EQ(busyText(), "相机启动中");
    driver->advance(VQSScanViewController::kStartDelay);
    EXPECT_TRUE(scan->isScanning());
    EXPECT_EQ(driver->findAll("ScanView").size(), 1u);
    EXPECT_EQ(driver->findAll("Label'将取景框对准好友的二维码即可扫描'").size(), 1u);
    EXPECT_EQ(driver->findAll("Button").size(), 1u + 1u); // the torch and the bar's back button
}

TEST_F(ScanScreenTest, LeavingWithinTheFifthOfASecondStartsNoCamera) {
    open("isLogin", std::nullopt, false);
    stack->popViewController(false);
    driver->advance(1);
    EXPECT_FALSE(scan->isScanning());
    // Nothing was set up to read the camera either.
    EXPECT_FALSE(scan->qRScanView()->isScanAnimating());
    show(frameWith(*qrCode("0:13800000001")));
    EXPECT_TRUE(called.empty());
}

TEST_F(ScanScreenTest, ACameraTheUserRefusedShowsWhereToAllowIt) {
    media::Camera::shared().setAuthorizationStatus(media::Camera::AuthorizationStatus::Denied);
    open("isBinding");
    EXPECT_EQ(alertText(), "提示|   请到设置隐私中开启本程序相机权限   |知道了");
    EXPECT_EQ(busyText(), "");
    pressAlert();
    driver->advance(1);
    EXPECT_FALSE(scan->isScanning());
    EXPECT_EQ(stack->topViewController(), scan);
}

TEST_F(ScanScreenTest, TheTorchWhereThereIsOneAndTheAlertWhereThereIsNone) {
    open("isAddFriend");
    auto torch = scan->btnFlash();
    ASSERT_TRUE(torch);
    EXPECT_EQ(torch->image(ui::ControlState::Normal)->name(), "CodeScan.bundle/qrcode_scan_btn_flash_nor");
    ASSERT_TRUE(driver->tap(torch));
    EXPECT_EQ(alertText(), "|此设备无此项功能|知道了");
    EXPECT_FALSE(scan->isOpenFlash());
    pressAlert();
    EXPECT_TRUE(scan->isScanning());

    media::Camera::shared().setHasTorch(true);
    for (const bool on : {true, false}) {
        ASSERT_TRUE(driver->tap(torch));
        EXPECT_EQ(scan->isOpenFlash(), on);
        EXPECT_EQ(media::Camera::shared().isTorchOn(), on);
        EXPECT_EQ(torch->image(ui::ControlState::Normal)->name(),
                  on ? "CodeScan.bundle/qrcode_scan_btn_flash_down"
                     : "CodeScan.bundle/qrcode_scan_btn_flash_nor");
    }
    // A torch left on by an earlier scan: the next screen's button says so, and turns it off.
    ASSERT_TRUE(driver->tap(torch));
    open("isAddFriend");
    EXPECT_TRUE(scan->isOpenFlash());
    ASSERT_TRUE(driver->tap(scan->btnFlash()));
    EXPECT_FALSE(media::Camera::shared().isTorchOn());
}

TEST_F(ScanScreenTest, TheTipFitsTheScreen) {
    struct Case {
        ui::Size screen;
        std::optional<std::string> tip;
        const char* shown;
        double centreY;
        double fontSize;
    };
    const std::vector<Case> cases{
        {{320, 568},
         "扫描电子学生证或禾岚名片上的二维码可以快速输入帐号",
         "扫描电子学生证或禾岚名片上的二维码可以快速输入帐号",
         38,
         14},
        {{375, 667}, std::nullopt, "将取景框对准二维码即可扫描", 50, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ui::Screen::main().setSize(c.screen);
        open("isLogin", c.tip);
        const auto tip = scan->topTitle();
        EXPECT_EQ(tip->text(), c.shown);
        EXPECT_EQ(tip->center().y, c.centreY);
        EXPECT_NEAR(tip->frame().width(), c.screen.width / 320 * 145, 1e-9);
        EXPECT_EQ(tip->font().size, c.fontSize);
        EXPECT_EQ(tip->numberOfLines(), 0);
        // The torch bar 164 points above the bottom of the view, 100 high.
        EXPECT_EQ(scan->bottomItemsView()->frame().minY(), scan->view()->bounds().height() - 164);
    }
}

TEST_F(ScanScreenTest, AnUnreadableCodeIsSaidAndScanningGoesOn) {
    open("isAddFriend");
    const std::vector<std::vector<media::BarcodeResult>> unreadable{{}, {media::BarcodeResult{}}};
    for (const auto& results : unreadable) {
        scan->scanResultWithArray(results);
        EXPECT_EQ(alertText(), "扫码内容|识别失败|知道了");
        pressAlert();
        EXPECT_TRUE(scan->isScanning());
    }
    EXPECT_TRUE(called.empty());
    // A code read is greeted with the reader's sound, and its picture kept.
    media::SystemSound::clearRequests();
    show(frameWith(*qrCode("0:13800000001")));
    EXPECT_EQ(called, std::vector<std::string>{"13800000001"});
    ASSERT_EQ(media::SystemSound::requests().size(), 1u);
    EXPECT_EQ(media::SystemSound::requests().front().path, ui::ScanCapture::kSuccessSound);
    EXPECT_TRUE(scan->scanImage());
}

// A camera sees the code in every frame for as long as it is held there: an account goes to
// the caller once (who looks it up and opens a card above), not at every frame, and an account
// code without a value is read once as well, with no callback and no alert.
TEST_F(ScanScreenTest, ACameraThatKeepsShowingAnAccountCodeReadsItOnce) {
    const struct {
        const char* text;
        std::vector<std::string> calls;
    } cases[] = {
        {"0:13800000001", {"13800000001"}},
        {"0:", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_FATAL_FAILURE(school::test::holdInFrontOfTheCamera(
            *frameWith(*qrCode(c.text)), dataDir.file(std::string("film") + c.text)));
        open("isAddFriend");
        media::SystemSound::clearRequests();
        driver->advance(3);
        EXPECT_EQ(called, c.calls);
        EXPECT_EQ(media::SystemSound::requests().size(), 1u) << "one sound for one code";
        EXPECT_FALSE(frontAlert());
        EXPECT_FALSE(scan->isScanning());
        EXPECT_EQ(busyText(), "请稍后");

        // Back from a screen the caller opened above, it reads again.
        stack->pushViewController(std::make_shared<ui::ViewController>(), false);
        stack->popViewController(false);
        driver->advance(3);
        EXPECT_EQ(media::SystemSound::requests().size(), 2u);
    }
}

// The caller's outcome leaves the user on the scan screen (an alert, a toast): asked to, the
// screen reads again; one that does not show, or already reads, is left as it is.
TEST_F(ScanScreenTest, TheCallerHandsTheScreenBackToReading) {
    open("isAddFriend");
    show(frameWith(*qrCode("0:13800000001")));
    ASSERT_EQ(called.size(), 1u);
    ASSERT_FALSE(scan->isScanning());

    stack->pushViewController(std::make_shared<ui::ViewController>(), false);
    scan->scanAgain();
    EXPECT_FALSE(scan->isScanning()) << "covered, it reads when it shows again";
    stack->popViewController(false);
    driver->advance(VQSScanViewController::kStartDelay);
    ASSERT_TRUE(scan->isScanning());

    show(frameWith(*qrCode("0:13800000002")));
    ASSERT_EQ(busyText(), "请稍后");
    scan->scanAgain();
    EXPECT_TRUE(scan->isScanning());
    EXPECT_EQ(busyText(), "");
    show(frameWith(*qrCode("0:13800000003")));
    EXPECT_EQ(called, (std::vector<std::string>{"13800000001", "13800000002", "13800000003"}));
}

TEST_F(ScanScreenTest, TheResultScreenWrapsALongText) {
    open("isLogin");
    const std::string longText(600, 'x');
    show(frameWith(*qrCode(longText, 300, media::QRCode::Level::L)));
    settle();
    auto result = std::dynamic_pointer_cast<ScanResultViewController>(stack->topViewController());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), "扫描结果");
    EXPECT_EQ(result->labelScanText()->text(), longText);
    EXPECT_GT(result->labelScanText()->frame().height(), 50);
    EXPECT_EQ(result->labelScanText()->font().size, 13);

    // Back: the scan screen scans again.
    stack->popViewController(false);
    driver->advance(VQSScanViewController::kStartDelay);
    EXPECT_TRUE(scan->isScanning());
}

} // namespace
} // namespace scan_test
