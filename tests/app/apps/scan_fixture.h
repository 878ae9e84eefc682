#pragma once

// The scan screen pushed on a navigation stack (a plain screen at its root, standing for its
// opener) in a key window, on the manual clock, with the fake security server answering
// "/bindinfo" as a test says; pictures go in front of the environment's camera.

#include "apps/ScanResultViewController.h"
#include "apps/VQSScanViewController.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScanCapture.h"
#include "platform/ui/ScanView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"
#include "tests/support/code_pictures.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scan_test {

using foundation::Value;
using namespace school;

inline constexpr const char* kLookup = "/v2/bindinfo";

// A "/bindinfo" answer that finds a person of that type.
inline Value found(int type, const char* xm = "陈悦", const char* ryh = "202301020001") {
    return Value::object({{"state", 0},
                          {"info", Value::object({{"type", type},
                                                  {"data", Value::object({{"xm", xm},
                                                                          {"xbm", 2},
                                                                          {"xxmc", "实验小学"},
                                                                          {"bjmc", "三年级一班"},
                                                                          {"ryh", ryh}})}})}});
}

class ScanFixture : public school::test::AppTest {
protected:
    ScanFixture() {
        user = Util::getCurrentUserInfo();
        user->connection().networkStatus = 2;
        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            if (request.path() != kLookup || lookupAnswer.isNothing())
                return net::FakeHttpTransport::transportFailure();
            return net::FakeHttpTransport::json(lookupAnswer);
        });
        // Nothing in front of the camera until a test holds a picture up.
        media::Camera::shared().setSource(dataDir.file("no-camera"));
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }
    ~ScanFixture() override {
        driver.reset();
        window->setRootViewController(nullptr);
    }

    // A new stack with the scan screen of that purpose pushed on it, as its openers do, and
    // its 0.2 s start waited out (unless told not to wait).
    std::shared_ptr<VQSScanViewController>
    open(const std::string& purpose, std::optional<std::string> tip = "将取景框对准二维码即可自动扫描",
         bool waitForStart = true) {
        opener = std::make_shared<ui::ViewController>();
        stack = std::make_shared<ui::NavigationController>(opener);
        window->setRootViewController(stack);
        driver->settle();
        called.clear();
        scan = std::make_shared<VQSScanViewController>();
        scan->setCompletionBlock([this](const std::string& text) { called.push_back(text); });
        scan->setTipStr(std::move(tip));
        scan->setStatusType(purpose);
        scan->setStyle(ScanViewStyle::corners(2, "CodeScan.bundle/qrcode_scan_light_green"));
        scan->setIsQQSimulator(true);
        stack->pushViewController(scan, true);
        driver->advance(ui::ViewController::kTransitionDuration);
        if (waitForStart) driver->advance(VQSScanViewController::kStartDelay);
        return scan;
    }

    // The picture in front of the camera, and time for the capture to take it.
    void show(std::shared_ptr<graphics::Image> picture) {
        media::Camera::shared().showPicture(std::move(picture));
        driver->advance(ui::ScanCapture::kFrameInterval);
    }
    // Answers on the loop come in and transitions end.
    void settle() { driver->advance(0.5); }

    std::shared_ptr<ui::AlertView> frontAlert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }
    // "title|message|button" of the alert that shows; "" when none does.
    std::string alertText() const {
        auto alert = frontAlert();
        if (!alert) return "";
        return alert->title() + "|" + alert->message() + "|" + alert->buttonTitleAtIndex(0);
    }
    void pressAlert() {
        if (auto alert = frontAlert()) alert->pressButtonAtIndex(0);
        settle();
    }
    bool onStack(const std::shared_ptr<ui::ViewController>& screen) const {
        const auto& screens = stack->viewControllers();
        return std::find(screens.begin(), screens.end(), screen) != screens.end();
    }
    std::string busyText() const { return scan->qRScanView() ? scan->qRScanView()->busyText() : ""; }
    Value& regInfo() { return Util::getRegData()->regInfo; }

    std::shared_ptr<UserData> user;
    // What "/bindinfo" answers; nothing: a transport failure.
    Value lookupAnswer;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
    std::shared_ptr<ui::ViewController> opener;
    std::shared_ptr<ui::NavigationController> stack;
    std::shared_ptr<VQSScanViewController> scan;
    std::vector<std::string> called;
};

} // namespace scan_test
