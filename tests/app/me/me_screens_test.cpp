// The "me" tab and its screens as the renderer draws them with the package's pictures. With
// SC_SCREENS_DIR set, they are also written there with the installed CJK font
// (scripts/screens refreshes docs/screens/ that way).

#include "me/MeMainViewController.h"
#include "me/aboutViewController.h"
#include "me/changePswViewController.h"
#include "me/reportViewController.h"
#include "me/settingsViewController.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/login_fixture.h"

#include <cstdlib>
#include <functional>

namespace me_test {
namespace {

using namespace login_test;

class MeScreens : public LoginTest {
protected:
    struct Screen {
        const char* file;
        const DemoAccount* account;
        // What to open from the "me" tab: nothing for the tab itself.
        std::function<std::shared_ptr<ui::ViewController>()> open;
    };

    std::shared_ptr<MeMainViewController> showMeTab(const DemoAccount& account) {
        // Out of the session before, so that the log-in screen comes back empty.
        if (window && mainTabBar()) {
            user->connection().isLogining = false;
            foundation::NotificationCenter::defaultCenter().post("LogOut");
            driver->advance(3);
        }
        showLoginScreen();
        manualLogin(account);
        auto tabs = mainTabBar();
        if (!tabs) return nullptr;
        // The fifth tab's button, as a finger chooses it.
        const auto items = driver->findAll("KRTabBarItem");
        if (items.size() != 5 || !driver->tap(items[4])) return nullptr;
        driver->advance(0.5);
        return std::dynamic_pointer_cast<MeMainViewController>(tabs->mainNav(5)->viewControllers().front());
    }
    void draw(const Screen& s) {
        auto me = showMeTab(*s.account);
        ASSERT_TRUE(me);
        if (s.open) {
            auto screen = s.open();
            screen->setHidesBottomBarWhenPushed(true);
            me->navigationController()->pushViewController(screen, false);
            driver->advance(0.5);
        }
    }
};

TEST_F(MeScreens, DrawWithThePackagePictures) {
    const Screen screens[] = {
        {"me-parent-320x568.png", &kParent, {}},
        {"me-teacher-320x568.png", &kTeacher, {}},
        {"me-settings-320x568.png", &kParent, [] { return std::make_shared<settingsViewController>(); }},
        {"me-password-320x568.png", &kTeacher, [] { return std::make_shared<changePswViewController>(); }},
        {"me-about-320x568.png", &kParent, [] { return std::make_shared<aboutViewController>(); }},
        {"me-feedback-320x568.png", &kParent, [] { return std::make_shared<reportViewController>(); }},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.file);
        draw(s);
        if (!s.open) {
            // A row icon: its coloured square, not a grey placeholder.
            auto me = std::dynamic_pointer_cast<MeMainViewController>(
                mainTabBar()->mainNav(5)->topViewController());
            auto row = me->funcList()->cellForRowAtIndexPath({1, 0});
            ASSERT_TRUE(row);
            auto painter = ui::Renderer::snapshot(*window, 1.0);
            const ui::Rect icon = row->imageView()->convertRect(row->imageView()->bounds(), window.get());
            const auto c = painter->pixelAt({icon.midX(), icon.y() + 3});
            EXPECT_GT(c.b, c.r + 0.3) << "the blue square of the personal centre's icon";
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
} // namespace me_test
