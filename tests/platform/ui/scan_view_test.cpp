// The barcode reader's scan view and capture on the manual clock, and a controller whose view
// stays below the navigation bar.

#include "platform/foundation/TemporaryDirectory.h"
#include "platform/media/Camera.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScanCapture.h"
#include "platform/ui/ScanView.h"
#include "tests/support/code_pictures.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using school::test::blankFrame;
using school::test::frameWith;
using school::test::qrCode;

TEST_F(UiTest, TheScanViewsFrameBusyTextAndMovingLine) {
    auto view = ui::ScanView::create({0, 0, 320, 504}, ui::ScanViewStyle{});
    window->addSubview(view);
    // 60 points in from each side, its centre 44 points above the view's.
    EXPECT_EQ(view->scanRect(), ui::Rect(60, 108, 200, 200));

    view->showBusy("相机启动中");
    EXPECT_TRUE(view->isBusy());
    EXPECT_EQ(view->busyText(), "相机启动中");
    view->hideBusy();
    EXPECT_EQ(view->busyText(), "");

    EXPECT_TRUE(view->scanLine()->isHidden());
    view->startScanAnimation();
    std::vector<double> ys;
    for (double t : {0.0, 0.75, 1.5, 2.25, 3.0}) {
        loop.advance(core::seconds(t == 0 ? 0 : 0.75));
        ys.push_back(view->scanLine()->frame().minY());
    }
    // Down to the bottom of the frame in half a period, back up in the other half.
    const double bottom = 308 - ui::ScanView::kLineHeight;
    ASSERT_EQ(ys.size(), 5u);
    EXPECT_NEAR(ys[0], 108, 0.01);
    EXPECT_NEAR(ys[2], bottom, 4);
    EXPECT_NEAR(ys[4], 108, 4);
    EXPECT_GT(ys[1], ys[0]);
    EXPECT_LT(ys[3], ys[2]);
    view->stopScanAnimation();
    const double stoppedAt = view->scanLine()->frame().minY();
    loop.advance(core::seconds(1));
    EXPECT_EQ(view->scanLine()->frame().minY(), stoppedAt);
    EXPECT_TRUE(view->scanLine()->isHidden());
}

class ScanCaptureTest : public UiTest {
protected:
    ScanCaptureTest() {
        media::Camera::shared().setSource(dir.file("no-camera-here"));
        window->addSubview(host);
    }
    ~ScanCaptureTest() override { media::Camera::shared().setSource(""); }

    std::shared_ptr<ui::View> host = ui::View::create({0, 0, 320, 480});
    std::vector<std::vector<std::string>> delivered;
    std::unique_ptr<ui::ScanCapture> capture =
        std::make_unique<ui::ScanCapture>(host, [this](std::vector<media::BarcodeResult> results) {
            std::vector<std::string> texts;
            for (const auto& r : results)
                texts.push_back(r.text.value_or("(none)"));
            delivered.push_back(texts);
        });
    foundation::TemporaryDirectory dir;
};

TEST_F(ScanCaptureTest, ReadsEachNewFrameOnceAndStopsAtACode) {
    auto& camera = media::Camera::shared();
    // The preview lies under whatever the view shows.
    ASSERT_FALSE(host->subviews().empty());
    EXPECT_EQ(host->subviews().front(), capture->preview());

    camera.showPicture(frameWith(*qrCode("4:K9RW2HQ7TNXE")));
    capture->start();
    // Nothing is read inside start(): the first frame comes with the first tick.
    EXPECT_TRUE(delivered.empty());
    loop.advance(core::seconds(ui::ScanCapture::kFrameInterval));
    ASSERT_EQ(delivered, (std::vector<std::vector<std::string>>{{"4:K9RW2HQ7TNXE"}}));
    EXPECT_FALSE(capture->isRunning());
    EXPECT_EQ(capture->preview()->image()->pixelWidth(), 640);

    // Started again in front of the same still picture: nothing new to read.
    capture->start();
    loop.advance(core::seconds(1));
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(capture->isRunning());
    // A picture without a code keeps it scanning; the next one with a code is read.
    camera.showPicture(blankFrame());
    loop.advance(core::seconds(1));
    EXPECT_TRUE(capture->isRunning());
    camera.showPicture(frameWith(*qrCode("0:13800000001")));
    loop.advance(core::seconds(ui::ScanCapture::kFrameInterval));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered.back(), std::vector<std::string>{"0:13800000001"});

    // Stopped, it reads nothing; without its view it stops by itself.
    camera.showPicture(frameWith(*qrCode("1:3Z7CTYTPJ738")));
    loop.advance(core::seconds(1));
    EXPECT_EQ(delivered.size(), 2u);
    capture->start();
    host->removeFromSuperview();
    host.reset();
    loop.advance(core::seconds(1));
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_FALSE(capture->isRunning());
}

TEST_F(UiTest, AViewThatDoesNotExtendUnderTheBarStandsBelowIt) {
    auto root = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(root);
    window->setRootViewController(nav);
    auto below = std::make_shared<ui::ViewController>();
    below->setEdgesForExtendedLayout(ui::RectEdge::None);
    nav->pushViewController(below, true);
    loop.advance(core::seconds(1));
    const double barBottom = nav->navigationBar()->frame().maxY();
    EXPECT_EQ(root->view()->frame().minY(), 0);
    EXPECT_EQ(below->view()->frame(), ui::Rect(0, barBottom, 320, 568 - barBottom));
    // With the bar hidden the whole screen is the view's again.
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(below->view()->frame(), ui::Rect(0, 0, 320, 568));
}

} // namespace
