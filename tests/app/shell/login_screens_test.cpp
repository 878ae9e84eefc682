// The log-in screen, a guide page over it, the five tabs and the new-feature pager as the
// renderer draws them with the package's pictures. With SC_SCREENS_DIR set, the screens are
// also written there with the installed CJK font (scripts/screens refreshes docs/screens/
// that way).

#include "platform/graphics/Painter.h"
#include "platform/ui/Renderer.h"
#include "shell/DRNewFeatureController.h"
#include "shell/HtmlDatabase.h"
#include "shell/HtmlGuaidOverlay.h"
#include "shell/LastLoginRecord.h"
#include "tests/support/guide_fixture.h"
#include "tests/support/login_fixture.h"

#include <cstdlib>

using namespace school;

namespace login_test {
namespace {

enum class Shows { LogIn, Tabs, GuidePage, Pager };

struct Screen {
    const char* file;
    ui::Size size;
    Shows shows;
};

class LoginScreens : public LoginTest {
protected:
    void draw(const Screen& screen) {
        ui::Screen::main().setSize(screen.size);
        // A fresh screen each time: no record of the log-in before, no guide page due.
        (void)foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey);
        HtmlDatabase::openHtmlDatabase();
        HtmlDatabase::createDataTable();
        ASSERT_TRUE(user->web().Htmldb->run("DELETE FROM htmlInfo"));
        switch (screen.shows) {
        case Shows::Pager:
            showPager();
            return;
        case Shows::GuidePage:
            storeGuidePage();
            break;
        default:
            break;
        }
        showLoginScreen();
        if (screen.shows == Shows::Tabs) manualLogin(kStudent);
        driver->advance(0.5);
    }
    void showPager() {
        closeWindow();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<DRNewFeatureController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    void storeGuidePage() {
        guide_test::storeGuidePage(7, 1, "2000-01-01 00:00:00", "2099-12-31 23:59:59", 5,
                                   "<html><head><title>开学通知</title></head><body><h1>新学期，新开始</h1>"
                                   "<p>9月1日开学，请家长提前为孩子准备好书包和文具。</p>"
                                   "<p>开学第一周的课程表已发在班级通知里。</p></body></html>");
    }
};

TEST_F(LoginScreens, DrawWithThePackagePictures) {
    const Screen screens[] = {{"login-320x568.png", {320, 568}, Shows::LogIn},
                              {"login-768x1024.png", {768, 1024}, Shows::LogIn},
                              {"tabs-320x568.png", {320, 568}, Shows::Tabs},
                              {"guide-320x568.png", {320, 568}, Shows::GuidePage},
                              {"pager-320x568.png", {320, 568}, Shows::Pager}};
    for (const auto& s : screens) {
        draw(s);
        auto painter = ui::Renderer::snapshot(*window, 1.0);
        if (s.shows == Shows::Pager) {
            const auto back = painter->pixelAt({2, 2});
            EXPECT_GT(back.b, back.r + 0.3) << "the first page's picture, not a placeholder";
        } else if (s.shows == Shows::GuidePage) {
            EXPECT_TRUE(driver->exists("WebView"));
            EXPECT_TRUE(driver->exists("Button~'跳过'")) << driver->dump();
        } else if (s.shows == Shows::LogIn) {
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

TEST_F(LoginTest, EveryPictureTheShellNamesIsDrawn) {
    // The placeholders of the own head picture and cover, and the notice sign of the session.
    for (const char* name : {"ic_head.png", "friend_background_iphone.png", "ic_notice_ios.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(graphics::Image::named(name)->isPlaceholder());
    }
    EXPECT_FALSE(user->tipImage->isPlaceholder());
    // The cover over a loading guide page, one for each screen it is chosen for, of its size.
    for (const ui::Size screen : {ui::Size{320, 480}, {320, 568}, {375, 667}, {414, 736}, {768, 1024}}) {
        SCOPED_TRACE(screen.width);
        auto cover = graphics::Image::named(HtmlGuaidOverlay::coverImageName(screen));
        EXPECT_FALSE(cover->isPlaceholder());
        EXPECT_EQ(cover->size(), screen);
    }
}

} // namespace
} // namespace login_test
