// The log-in screen and the five tabs as the renderer draws them with the package's pictures.
// With SC_SCREENS_DIR set, the screens are also written there with the installed CJK font
// (scripts/login-screens refreshes docs/screens/ that way).

#include "login_fixture.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Renderer.h"
#include "shell/LastLoginRecord.h"

#include <cstdlib>

namespace login_test {
namespace {

struct Screen {
    const char* file;
    ui::Size size;
    bool loggedIn;
};

class LoginScreens : public LoginTest {
protected:
    void draw(const Screen& screen) {
        ui::Screen::main().setSize(screen.size);
        // A fresh screen each time: no record of the log-in before.
        (void)foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey);
        showLoginScreen();
        if (screen.loggedIn) manualLogin(kStudent);
        driver->advance(0.5);
    }
};

TEST_F(LoginScreens, DrawWithThePackagePictures) {
    const Screen screens[] = {{"login-320x568.png", {320, 568}, false},
                              {"login-768x1024.png", {768, 1024}, false},
                              {"tabs-320x568.png", {320, 568}, true}};
    for (const auto& s : screens) {
        draw(s);
        auto painter = ui::Renderer::snapshot(*window, 1.0);
        if (!s.loggedIn) {
            // The log-in button, white on the blue background picture.
            const auto button = login->loginBtn()->frame();
            const auto c = painter->pixelAt({button.x() + 4, button.midY()});
            EXPECT_GT(c.r, 0.95) << s.file;
            const auto back = painter->pixelAt({2, 2});
            EXPECT_GT(back.b, back.r + 0.3) << s.file << ": the background picture, not a placeholder";
        } else {
            // The raised centre tab stands above the bar.
            const double barTop = s.size.height - 49;
            const auto c = painter->pixelAt({s.size.width / 2, barTop - 3});
            EXPECT_GT(c.b, c.r + 0.3) << "the centre tab's picture above the bar";
        }
    }

    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    graphics::FontMetrics::setCurrent(font);
    for (const auto& s : screens) {
        draw(s);
        EXPECT_TRUE(ui::Renderer::writePng(*window, std::string(dir) + "/" + s.file, 2.0)) << s.file;
    }
}

} // namespace
} // namespace login_test
