#pragma once

// The sign-up and password-reset screens on the log-in screen's stack: nobody is signed in,
// the sign-up pad holds what the log-in screen and the scan screen left in it, and the fake
// security server answers each path as the test says.

#include "common/session/RegData.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"
#include "tests/app/me/me_fixture.h"
#include "tests/support/recording_screens.h"

#include <cstdlib>

namespace me_test {

inline constexpr const char* kNewSsid = "ssid-new-account-0123456789";

class SignUpTest : public MeTest {
protected:
    void SetUp() override {
        MeTest::SetUp();
        // Before the sign-up nobody is signed in.
        user->setSsid("");
        user->identity().uid.clear();
        user->identity().account.clear();
        show(std::make_shared<ui::ViewController>());
    }

    Value& pad() { return Util::getRegData()->regInfo; }

    // The pad and the session as the scan screen leaves them for a user type (1, 2, 4).
    void scanned(int utype) {
        pad().set("utype", utype);
        pad().set("qcode", "QCODE12345");
        user->scanAnswer = Value::object({{"type", utype},
                                          {"data", Value::object({{"xm", "孙小雨"},
                                                                  {"xbm", 2},
                                                                  {"xxmc", "青山第二中学"},
                                                                  {"bjmc", "初一（4）班"},
                                                                  {"ryh", "202404010001"}})}});
        if (utype == 4) pad().set("account", "202404010001");
    }

    template <class T> std::shared_ptr<T> push() {
        auto screen = std::make_shared<T>();
        nav->pushViewController(screen, false);
        driver->settle();
        return screen;
    }
    template <class T> std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }

    void enter(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        field->setText("");
        ASSERT_TRUE(driver->tap(field));
        ASSERT_TRUE(driver->type(text));
    }
    // The text of the progress indicator that shows, "" when none does.
    std::string hudText() const {
        auto hud = driver->findAs<ui::ProgressHUD>("ProgressHUD");
        return hud ? hud->labelText() : std::string();
    }
    // Presses the only button of the alert that shows.
    void dismissAlert() { ASSERT_TRUE(driver->pressAlertButton(0)); }

    // With SC_SCREENS_DIR set (scripts/screens), screens are measured and drawn in the
    // installed CJK font, as the program draws them, and expectStepDrawn writes them there.
    void useScreensFont() {
        if (!std::getenv("SC_SCREENS_DIR")) return;
        auto font = graphics::FontMetrics::freetype();
        ASSERT_TRUE(font);
        graphics::FontMetrics::setCurrent(font);
    }
    // A step drawn for use: each of `reach` (selectors of its title, fields, buttons and texts)
    // shows where a finger reaches it, under no bar and no other view; each of `disabled` (a
    // button that waits for input) shows; and no picture on the screen is the grey box of a
    // missing one. The screen goes to SC_SCREENS_DIR as `file`.
    void expectStepDrawn(const std::vector<std::string>& reach, const std::string& file,
                         const std::vector<std::string>& disabled = {}) {
        for (const auto& selector : reach)
            EXPECT_TRUE(driver->isTappable(driver->find(selector))) << selector << " does not show";
        for (const auto& selector : disabled) {
            auto button = driver->findAs<ui::Button>(selector);
            ASSERT_TRUE(button) << selector << " does not show";
            EXPECT_FALSE(button->isEnabled()) << selector;
            button->setEnabled(true);
            EXPECT_TRUE(driver->isTappable(button)) << selector << " is covered";
            button->setEnabled(false);
        }
        std::vector<std::shared_ptr<graphics::Image>> pictures;
        for (const auto& view : driver->findAll("ImageView"))
            pictures.push_back(std::static_pointer_cast<ui::ImageView>(view)->image());
        for (const auto& view : driver->findAll("Button")) {
            const auto& button = static_cast<const ui::Button&>(*view);
            pictures.push_back(button.currentImage());
            pictures.push_back(button.currentBackgroundImage());
        }
        for (const auto& picture : pictures) {
            if (picture) {
                EXPECT_FALSE(picture->isPlaceholder()) << picture->name();
            }
        }
        if (const char* dir = std::getenv("SC_SCREENS_DIR")) {
            EXPECT_TRUE(ui::Renderer::writePng(*window, std::string(dir) + "/" + file, 2.0));
        }
    }
};

} // namespace me_test
