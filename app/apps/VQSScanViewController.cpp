/*
 * Runs the scan screen's camera side. Each appearance builds the frame view and the tip once,
 * shows the starting text, and starts capture after kStartDelay. Capture hands its results to
 * scanResultWithArray, and the first readable text goes on to showNextVCWithScanResult. An
 * unreadable result or a missing torch brings an alert whose button restarts capture. Leaving the
 * screen cancels a pending start and stops capture and animation, and deferred callbacks hold the
 * screen only weakly.
 */
#include "apps/VQSScanViewController.h"

#include "common/widgets/BlockAlerts.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScanCapture.h"
#include "platform/ui/ScanView.h"
#include "platform/ui/Screen.h"

namespace school {

namespace {

constexpr const char* kFlashOff = "CodeScan.bundle/qrcode_scan_btn_flash_nor";
constexpr const char* kFlashOn = "CodeScan.bundle/qrcode_scan_btn_flash_down";
constexpr const char* kScanButton = "知道了";

// The caller's style in the reader's terms; what the caller leaves unset keeps the reader's own.
ui::ScanViewStyle readerStyle(const ScanViewStyle* style) {
    ui::ScanViewStyle out;
    if (!style) return out;
    out.centerUpOffset = style->centerUpOffset;
    // Values 0 and 1 pick Inner and Outer; any other value, such as 2 or -1, falls to On.
    switch (style->cornerStyle) {
    case 0:
        out.cornerStyle = ui::ScanViewStyle::CornerStyle::Inner;
        break;
    case 1:
        out.cornerStyle = ui::ScanViewStyle::CornerStyle::Outer;
        break;
    default:
        out.cornerStyle = ui::ScanViewStyle::CornerStyle::On;
        break;
    }
    // A zero or negative size keeps the reader's default; for example, cornerWidth 0 leaves
    // out.cornerWidth as it was built.
    if (style->frameLineWidth > 0) out.cornerLineWidth = style->frameLineWidth;
    if (style->cornerWidth > 0) out.cornerWidth = style->cornerWidth;
    if (style->cornerHeight > 0) out.cornerHeight = style->cornerHeight;
    // Only animationStyle 0 gives the moving line; every other value gives no animation.
    out.animation =
        style->animationStyle == 0 ? ui::ScanViewStyle::Animation::Line : ui::ScanViewStyle::Animation::None;
    out.animationImageName = style->animationImageName;
    return out;
}

} // namespace

VQSScanViewController::VQSScanViewController() = default;

VQSScanViewController::~VQSScanViewController() {
    // Drops a delayed startScan that is still pending against this screen.
    core::cancelPreviousPerformRequests(this);
}

std::shared_ptr<VQSScanViewController> VQSScanViewController::self() {
    return sharedAs<VQSScanViewController>();
}

void VQSScanViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The frame, the tip and the torch bar are laid out below the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdge::None);
    view()->setBackgroundColor(ui::Color::black());
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    setTitle(kTitle);
    // The torch may still be on from an earlier scan: the button says how it is.
    m_isOpenFlash = media::Camera::shared().isTorchOn();
}

void VQSScanViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The views are built only once, but the starting text is shown again on every appearance, and
    // startScan takes it away.
    drawScanView();
    if (m_isQQSimulator) {
        drawBottomItems();
        view()->bringSubviewToFront(m_topTitle.get());
    } else {
        m_topTitle->setHidden(true);
    }
    std::weak_ptr<VQSScanViewController> weak = self();
    // The weak capture lets a screen that is released during the 0.2 s skip the start, and
    // viewWillDisappear cancels it for a screen that is still alive.
    core::performAfter(self(), core::seconds(kStartDelay), [weak] {
        if (auto s = weak.lock()) s->startScan();
    });
}

void VQSScanViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // A screen left within kStartDelay therefore never starts the camera while hidden.
    core::cancelPreviousPerformRequests(this);
    if (m_scanObj) m_scanObj->stop();
    if (m_qRScanView) m_qRScanView->stopScanAnimation();
}

void VQSScanViewController::drawScanView() {
    if (!m_qRScanView) {
        const ui::Rect bounds = view()->bounds();
        m_qRScanView =
            ui::ScanView::create({0, 0, bounds.width(), bounds.height()}, readerStyle(m_style.get()));
        m_qRScanView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        view()->addSubview(m_qRScanView);

        const ui::Size screen = ui::Screen::main().size();
        // Heights up to 568 count as small and get the tip at y 38 with a 14-point font. The width
        // scales 145 per 320, so a 375-wide screen gives about 170.
        const bool small = screen.height <= 568;
        m_topTitle = ui::Label::create({0, 0, screen.width / 320 * 145, 60});
        m_topTitle->setCenter({bounds.width() / 2, small ? 38.0 : 50.0});
        if (small) m_topTitle->setFont(ui::Font::systemFont(14));
        m_topTitle->setTextAlignment(ui::TextAlignment::Center);
        m_topTitle->setNumberOfLines(0);
        m_topTitle->setTextColor(ui::Color::white());
        m_topTitle->setText(m_tipStr.value_or(kDefaultTip));
        view()->addSubview(m_topTitle);
    }
    m_qRScanView->showBusy(kStartingText);
}

void VQSScanViewController::drawBottomItems() {
    if (m_bottomItemsView) return;
    const ui::Rect bounds = view()->bounds();
    // The bar is 100 high and its top is 164 above the bottom edge, so it ends 64 above that edge.
    m_bottomItemsView = ui::View::create({0, bounds.maxY() - 164, bounds.width(), 100});
    m_bottomItemsView->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    view()->addSubview(m_bottomItemsView);

    m_btnFlash = ui::Button::create(ui::ButtonType::Custom, {0, 0, 65, 87});
    m_btnFlash->setCenter({bounds.width() / 2, 50});
    m_btnFlash->setImage(graphics::Image::named(kFlashOff));
    // The image follows the torch state read in viewDidLoad.
    if (m_isOpenFlash) m_btnFlash->setImage(graphics::Image::named(kFlashOn));
    std::weak_ptr<VQSScanViewController> weak = self();
    m_btnFlash->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto s = weak.lock()) s->turnOffLed();
    });
    m_bottomItemsView->addSubview(m_btnFlash);
}

void VQSScanViewController::startScan() {
    // Without permission the alert has no follow-up; the next appearance schedules startScan and
    // checks again.
    if (!ui::ScanCapture::isCameraAllowed()) {
        m_qRScanView->hideBusy();
        showAlert("提示", "   请到设置隐私中开启本程序相机权限   ", kScanButton, {});
        return;
    }
    // Capture is made once per screen; later starts reuse it.
    if (!m_scanObj) {
        std::weak_ptr<VQSScanViewController> weak = self();
        m_scanObj =
            std::make_shared<ui::ScanCapture>(view(), [weak](std::vector<media::BarcodeResult> results) {
                if (auto s = weak.lock()) s->scanResultWithArray(std::move(results));
            });
    }
    m_scanObj->start();
    m_qRScanView->hideBusy();
    m_qRScanView->startScanAnimation();
    view()->setBackgroundColor(ui::Color::clear());
}

void VQSScanViewController::restartScanning() {
    // Only a screen that shows scans: one left meanwhile starts again when it comes back.
    if (m_scanObj && isVisible()) m_scanObj->start();
}

void VQSScanViewController::scanAgain() {
    // A hidden screen or one already capturing ignores the call, so capture is never started
    // twice.
    if (!isVisible() || isScanning()) return;
    if (m_qRScanView) m_qRScanView->hideBusy();
    restartScanning();
}

bool VQSScanViewController::isScanning() const {
    return m_scanObj && m_scanObj->isRunning();
}

void VQSScanViewController::scanResultWithArray(std::vector<media::BarcodeResult> results) {
    // The alert's button restarts capture, since a delivered result has stopped it.
    auto unreadable = [this] {
        showAlert("扫码内容", "识别失败", kScanButton, [weak = std::weak_ptr(self())] {
            if (auto s = weak.lock()) s->restartScanning();
        });
    };
    if (results.empty()) {
        unreadable();
        return;
    }
    for (const auto& result : results) {
        // A scanned text may be an activation code or an account: it never reaches the log.
        if (result.text) core::Log::addSecret(*result.text);
        core::Log::line(foundation::format("scanResult:%@", result.text ? foundation::Value(*result.text)
                                                                        : foundation::Value()));
    }
    // Only the first result is acted on, and its image is kept even when it has no text; the
    // others are only logged.
    const media::BarcodeResult& first = results.front();
    m_scanImage = first.image;
    if (!first.text) {
        unreadable();
        return;
    }
    // The sound plays only for a readable text.
    ui::ScanCapture::playSuccessSound();
    showNextVCWithScanResult(*first.text);
}

void VQSScanViewController::turnOffLed() {
    if (!ui::ScanCapture::hasTorch()) {
        showAlert("", "此设备无此项功能", kScanButton, [weak = std::weak_ptr(self())] {
            if (auto s = weak.lock()) s->restartScanning();
        });
        return;
    }
    openOrCloseFlash();
}

void VQSScanViewController::openOrCloseFlash() {
    // The flag flips first, and the torch is set to it; a failure from setTorchOn goes to
    // Log::failed.
    m_isOpenFlash = !m_isOpenFlash;
    // Set, not toggled: the button and the lamp never disagree.
    core::Log::failed(media::Camera::shared().setTorchOn(m_isOpenFlash));
    if (m_btnFlash) m_btnFlash->setImage(graphics::Image::named(m_isOpenFlash ? kFlashOn : kFlashOff));
}

void VQSScanViewController::showAlert(const std::string& title, const std::string& message,
                                      const std::string& button, std::function<void()> then) {
    auto alert = std::make_shared<ui::AlertView>(title, message, nullptr, button);
    // The pressed button's index is ignored, and an empty `then` does nothing.
    AlertViewBlock::showWithBlock(*alert, [then = std::move(then)](int) {
        if (then) then();
    });
}

} // namespace school
