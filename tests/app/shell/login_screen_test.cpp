/*
 * Tests of the log-in screen's own controls, built on the LoginTest fixture. Each case shows the
 * screen with showLoginScreen, drives it through the test driver's taps, typing and clock
 * advances, and then reads one of three things: the controller's fields, the fake service's
 * request counts, or the screens captured by recordScreens. Fixture state such as the screen size,
 * the server and the registration data carries over between passes of a loop, so each pass first
 * sets what it checks (setSize, restartApp, useServer).
 */
#include "apps/VQSScanViewController.h"
#include "common/session/RegData.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shell/LastLoginRecord.h"
#include "tests/support/login_fixture.h"

#include <cmath>

using namespace school;

namespace login_test {
namespace {

using ui::Rect;

// The button is re-evaluated on every edit, so typing into one field while the other is empty
// keeps it off.
TEST_F(LoginTest, LogInButtonIsEnabledOnlyWhileBothFieldsHoldText) {
    showLoginScreen();
    EXPECT_FALSE(login->loginBtn()->isEnabled());

    typeInto(login->password(), "pw");
    EXPECT_FALSE(login->loginBtn()->isEnabled()) << "account still empty";
    typeInto(login->account(), "2");
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    // Removing the account's only character, "2", empties that field again.
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_FALSE(login->loginBtn()->isEnabled()) << "account cleared";
    ASSERT_TRUE(driver->type("202301010001"));
    EXPECT_TRUE(login->loginBtn()->isEnabled());

    // A disabled button takes no tap: nothing is sent.
    typeInto(login->password(), "");
    // The two deletions take "pw" out of the password field, leaving text only in the account
    // field.
    ASSERT_TRUE(driver->deleteBackward(2));
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    // tap reports false when the control takes no touch, which is why the request count below must
    // stay at zero.
    EXPECT_FALSE(tap(login->loginBtn()));
    driver->advance(1);
    EXPECT_EQ(service.count("/v2/login"), 0u);
}

TEST_F(LoginTest, LayoutFollowsTheScreen) {
    struct Case {
        ui::Size screen;
        const char* background;
        Rect account;
        Rect loginButton;
        Rect problem;
    };
    // Phone sizes scale the 320-wide layout by width: s = 1.171875, so the account x becomes 73 *
    // s ≈ 85.55.
    const double s = 375.0 / 320;
    // Widths follow the screen: the log-in button is the screen width minus 62 * s (320 - 62 =
    // 258). The problem button ends 114 points left of the log-in button's right edge (32 + 258 -
    // 114 = 176) and keeps 120 by 24. On 768x1024 it sits 24 below the log-in button's bottom (636
    // + 80 + 24 = 740).
    const Case cases[] = {
        {{320, 568}, "7-3.png", {73, 240, 180, 30}, {32, 350, 258, 44}, {290 - 114, 404, 120, 24}},
        {{375, 667},
         "7-4.png",
         {73 * s, 240 * s, 180 * s, 30 * s},
         {32 * s, 350 * s, 375 - 62 * s, 44 * s},
         {32 * s + 375 - 62 * s - 114, 404 * s, 120, 24}},
        {{768, 1024}, "7-6.png", {228, 416, 350, 90}, {146, 636, 476, 80}, {622 - 120, 716 + 24, 120, 24}},
    };
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        showLoginScreen();
        // A 0.01 tolerance is needed because the scaled frames are fractional.
        auto near = [](const Rect& a, const Rect& b) {
            return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01 &&
                   std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
        };
        EXPECT_TRUE(near(login->account()->frame(), c.account)) << c.background;
        EXPECT_TRUE(near(login->loginBtn()->frame(), c.loginButton)) << c.background;
        EXPECT_TRUE(near(driver->find("Button'登录遇到困难？'")->frame(), c.problem)) << c.background;
        const auto signUp = driver->find("Button'新用户？立即注册>'");
        ASSERT_TRUE(signUp);
        // The sign-up button stays horizontally centred, 30 points above the bottom edge, at every
        // size.
        EXPECT_EQ(signUp->center(), (ui::Point{c.screen.width / 2, c.screen.height - 30})) << c.background;
        // The background picture is expected to be the view's first subview.
        auto background = std::dynamic_pointer_cast<ui::ImageView>(login->view()->subviews().front());
        ASSERT_TRUE(background && background->image());
        EXPECT_EQ(background->image()->name(), c.background);
    }
    // The name depends only on the size: 320x480 gives 7-2.png and 1024x1366 gives 7-0.png.
    const struct {
        double w, h;
        const char* name;
    } names[] = {{320, 480, "7-2.png"}, {320, 568, "7-3.png"},  {375, 667, "7-4.png"},
                 {414, 736, "7-5.png"}, {768, 1024, "7-6.png"}, {1024, 1366, "7-0.png"}};
    for (const auto& n : names)
        EXPECT_EQ(LoginViewController::backgroundImageName(n.w, n.h), n.name);
}

TEST_F(LoginTest, KeyboardLiftsTheWholeScreenAndATouchOutsideLowersIt) {
    showLoginScreen();
    // The rect is converted out of the button's own coordinates, so the view's transform shows in
    // the comparison.
    const auto before = login->loginBtn()->convertRect(login->loginBtn()->bounds(), nullptr);
    ASSERT_TRUE(tap(login->account()));
    driver->advance(ui::Keyboard::kAnimationDuration);
    // The whole view is shifted by a translation of -130, rather than the fields being moved one
    // by one.
    EXPECT_EQ(login->view()->transform(), graphics::Transform::translation(0, -130));
    const auto lifted = login->loginBtn()->convertRect(login->loginBtn()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(lifted.y(), before.y() - 130);

    // A touch on the screen itself, away from the fields.
    driver->tapAt({5, 200});
    driver->advance(ui::Keyboard::kAnimationDuration);
    EXPECT_FALSE(driver->keyboardVisible());
    EXPECT_EQ(login->view()->transform(), graphics::Transform::identity());
}

TEST_F(LoginTest, ScanButtonOpensTheScanScreenAndTheAccountComesBack) {
    rememberLogin(kStudent);
    user->connection().networkStatus = 0; // so that a new appearance would log in at once
    user->contacts().AccountUidInfoDic.set(kStudent.account, "1001");
    showLoginScreen();
    EXPECT_EQ(login->account()->text(), kStudent.account);
    driver->advance(1); // the offline log-in fails (no UserInfo row): the screen stays
    ASSERT_FALSE(mainTabBar());

    // The QR picture lies over the scan button and takes no touch itself.
    driver->tapAt({320 - 51 + 15, 244 + 15});
    driver->advance(0.4);
    auto scan = std::dynamic_pointer_cast<VQSScanViewController>(nav->topViewController());
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->statusType(), "isLogin");
    EXPECT_EQ(scan->tipStr(),
              std::optional<std::string>("扫描电子学生证或禾岚名片上的二维码可以快速输入帐号"));
    EXPECT_TRUE(scan->isQQSimulator());
    ASSERT_TRUE(scan->style());
    const ScanViewStyle& style = *scan->style();
    EXPECT_EQ(style.centerUpOffset, 44);
    EXPECT_EQ(style.cornerStyle, 2);
    EXPECT_EQ(style.frameLineWidth, 6);
    EXPECT_EQ(style.cornerWidth, 24);
    EXPECT_EQ(style.cornerHeight, 24);
    EXPECT_EQ(style.animationStyle, 0);
    EXPECT_EQ(style.animationImageName, "CodeScan.bundle/qrcode_scan_light_green");
    // Opening the scan screen leaves canLogin true and clears both fields.
    EXPECT_TRUE(login->canLogin());
    EXPECT_EQ(login->account()->text(), "") << "leaving the screen empties the fields";

    // The scan screen removes itself, then hands back the account.
    service.clearRequests();
    // The pop comes first: the completion runs after the scan screen is gone, and the account must
    // still reach the field.
    nav->popViewController(true);
    driver->advance(0.4);
    scan->completionBlock()("202301020001");
    EXPECT_EQ(login->account()->text(), "202301020001");
    EXPECT_EQ(login->password()->text(), "");
    // No automatic log-in on the way back, record or not.
    EXPECT_FALSE(login->waitView());
    // An empty list means no notification was posted at all, so nothing on the way back restarted
    // a log-in.
    EXPECT_TRUE(posted->names.empty());
}

TEST_F(LoginTest, SignUpSheetRecordsTheRoleAndOpensTheScanScreen) {
    const struct {
        int index;
        std::optional<int> utype;
    } cases[] = {{0, 4}, {1, 1}, {2, 2}, {3, std::nullopt}};
    for (const auto& c : cases) {
        // A fresh sign-up pad for each choice.
        restartApp();
        showLoginScreen();
        ASSERT_TRUE(driver->tap("Button'新用户？立即注册>'"));
        ASSERT_TRUE(driver->hasAlert());
        auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(frontAlert());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag(), LoginViewController::kSignUpSheetTag);
        EXPECT_EQ(driver->alertButtonTitles(),
                  (std::vector<std::string>{"我是学生", "我是家长", "我是教师", "取消"}));
        for (const auto& button : sheet->buttons())
            EXPECT_EQ(button->titleColor(ui::ControlState::Normal), graphics::Color::red());

        // Recording starts only after the sheet is up, so calls() holds just what the button press
        // opened.
        auto& screens = recordScreens();
        ASSERT_TRUE(driver->pressAlertButton(c.index));
        driver->advance(0.4);
        const Value& utype = Util::getRegData()->regInfo["utype"];
        if (c.utype) {
            EXPECT_EQ(utype, Value(*c.utype)) << c.index;
            ASSERT_EQ(screens.calls(), std::vector<std::string>{"scan(isReg)"}) << c.index;
            EXPECT_EQ(screens.openings().back().nav.lock(), nav);
            EXPECT_EQ(screens.scanTip(), std::optional<std::string>("将取景框对准二维码即可自动扫描"));
            ASSERT_TRUE(screens.scanStyle());
            EXPECT_EQ(screens.scanStyle()->cornerStyle, 2);
            // The text scanned goes into the account field.
            screens.scanCompletion()("202301020001");
            EXPECT_EQ(login->account()->text(), "202301020001");
        } else {
            // Cancel leaves regInfo empty, opens no screen, and leaves canLogin false.
            EXPECT_TRUE(Util::getRegData()->regInfo.empty()) << "cancel changes nothing";
            EXPECT_TRUE(screens.calls().empty());
            EXPECT_FALSE(login->canLogin());
        }
    }
}

TEST_F(LoginTest, ProblemPageOpensOnTheConfiguredWebSite) {
    const struct {
        const char* site;
        const char* page;
    } cases[] = {{"http://127.0.0.1:8080", "http://127.0.0.1:8080/loginProblem/problem.html"},
                 {"https://web.school.test", "https://web.school.test/loginProblem/problem.html"}};
    for (const auto& c : cases) {
        // The second argument sets the web site, separately from the service base used for
        // requests.
        useServer(service.base(), c.site);
        showLoginScreen();
        auto& screens = recordScreens();
        ASSERT_TRUE(driver->tap("Button'登录遇到困难？'"));
        driver->advance(0.4);
        EXPECT_EQ(screens.calls(), std::vector<std::string>{std::string("webPage(") + c.page + ")"});
        EXPECT_EQ(screens.openings().back().nav.lock(), nav);
        EXPECT_TRUE(login->canLogin());
    }
}

} // namespace
} // namespace login_test
