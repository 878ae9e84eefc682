// The "me" tab's root screen: its rows by user type, the header, the inset rule of its
// scrolling, what each row opens and the lock after a tap, and the log-out confirmation.

#include "apps/aboutWebPageViewController.h"
#include "common/widgets/KRTabBarController.h"
#include "common/widgets/KRTabBarItem.h"
#include "common/widgets/UserTypeView.h"
#include "contacts/BindingViewController.h"
#include "me/MeMainViewController.h"
#include "me/aboutViewController.h"
#include "me/changePswViewController.h"
#include "me/settingsViewController.h"
#include "me/userCenterViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/me/me_fixture.h"

#include <typeinfo>

namespace me_test {
namespace {

// Shows MeMainViewController alone at the bottom of the fixture's navigation stack; one test
// builds a tab bar around it instead.
class MeTab : public MeTest {
protected:
    // The user type is set before the screen is built and shown, because the rows and badges
    // depend on it.
    void open(int utype) {
        user->identity().utype = Value(utype);
        me = std::make_shared<MeMainViewController>();
        show(me);
    }
    std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
        // Scrolls first so the row is on screen and has a cell to return.
        me->funcList()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::None, false);
        driver->settle();
        return me->funcList()->cellForRowAtIndexPath({section, row});
    }
    bool tapRow(int section, int row) {
        auto c = cell(section, row);
        // False when no cell is found or the driver's tap is refused, which is how the lock after
        // a tap shows up.
        return c && driver->tap(c);
    }
    // Lets a push or pop slide to its end.
    void finishTransition() { driver->advance(0.4); }

    std::shared_ptr<MeMainViewController> me;
};

// Traced: a type with bit 1 set (1, 3, 7) gets a third row in section 1, making 1+3+2+1+1 = 8 rows
// in all. The others get 1+2+2+1+1 = 7.
TEST_F(MeTab, RowsIconsAndBadgesFollowTheUserType) {
    const std::vector<std::string> parentRows = {"个人中心", "修改密码", "绑定学生",
                                                 "使用帮助", "关于禾岚", "消息设置"};
    const std::vector<std::string> otherRows = {"个人中心", "修改密码", "使用帮助", "关于禾岚", "消息设置"};
    const struct {
        int utype;
        std::vector<std::string> badges;
    } cases[] = {{1, {"家"}},       {2, {"教"}},       {4, {"学"}},
                 {3, {"家", "教"}}, {6, {"教", "学"}}, {7, {"家", "教", "学"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("user type " + std::to_string(c.utype));
        open(c.utype);
        auto& table = *me->funcList();
        const bool parent = c.utype & 1;
        // Five sections: the header, three sections of rows, then the log-out row.
        ASSERT_EQ(table.numberOfSections(), 5);
        EXPECT_EQ(table.numberOfRowsInSection(1), parent ? 3 : 2);
        int total = 0;
        for (int s = 0; s < 5; ++s)
            total += table.numberOfRowsInSection(s);
        EXPECT_EQ(total, parent ? 8 : 7);

        std::vector<std::string> titles;
        for (int s = 1; s <= 3; ++s) {
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                auto row = cell(s, r);
                ASSERT_TRUE(row);
                titles.push_back(row->textLabel()->text());
                // Icons are 22 points square, except in the second and third row sections for a
                // parent, where they are 20.
                const double side = parent && s > 1 ? 20 : 22;
                ASSERT_TRUE(row->imageView()->image());
                EXPECT_EQ(row->imageView()->image()->size(), (ui::Size{side, side})) << titles.back();
                EXPECT_EQ(row->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
            }
        }
        EXPECT_EQ(titles, parent ? parentRows : otherRows);
        // The log-out row has no disclosure mark; its title is found by the driver, not through
        // textLabel.
        EXPECT_EQ(cell(4, 0)->accessoryType(), ui::TableViewCellAccessoryType::None);
        EXPECT_TRUE(driver->exists("'退出登录'"));

        // The header: the nickname at (70, 10), the full name 5 below it, the badges in a row
        // right of the nickname, 5 apart.
        auto header = cell(0, 0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->imageView()->image()->size(), (ui::Size{45, 45}));
        const ui::Rect nick = me->nicknameLab()->frame();
        EXPECT_EQ(nick.origin, (ui::Point{70, 10}));
        EXPECT_EQ(me->nicknameLab()->text(), "洋洋妈");
        EXPECT_EQ(me->nameLab()->frame().y(), nick.maxY() + 5);
        EXPECT_EQ(me->nameLab()->text(), "刘洋");
        auto typeView = UserTypeView::userTypeView();
        EXPECT_TRUE(typeView->isDescendantOf(header.get()));
        std::vector<std::string> badges;
        for (const auto& badge : typeView->subviews()) {
            auto label = std::dynamic_pointer_cast<ui::Label>(badge);
            ASSERT_TRUE(label);
            // Each badge is 15 wide with 5 between badges, so badge i starts at nick.maxX() + 5 +
            // 20·i; the third lies 45 right of the nickname.
            EXPECT_EQ(badge->frame().x(), nick.maxX() + 5 + 20 * static_cast<double>(badges.size()));
            EXPECT_EQ(badge->frame().y(), 12);
            EXPECT_EQ(badge->frame().size, (ui::Size{15, 15}));
            badges.push_back(label->text());
        }
        EXPECT_EQ(badges, c.badges);
    }
}

TEST_F(MeTab, ALongNicknameIsCutWithinItsLineAndAMissingPictureShowsThePlaceholder) {
    // 60 characters is far wider than the label, so it has to cut.
    user->identity().nickname = std::string(60, 'W');
    open(2);
    auto header = cell(0, 0);
    ASSERT_TRUE(header);
    const ui::Rect nick = me->nicknameLab()->frame();
    // 320 wide less 45 + 15 + 10 on the left and 30 on the right leaves 220 points for the
    // nickname.
    EXPECT_EQ(nick.width(), 320 - (45 + 15 + 10) - 30);
    EXPECT_GT(nick.height(), 0);
    // One line only: the height stays positive but no taller than 22.5.
    EXPECT_LE(nick.height(), 22.5);
    EXPECT_EQ(me->nicknameLab()->numberOfLines(), 1);
    EXPECT_EQ(me->nicknameLab()->lineBreakMode(), ui::LineBreakMode::TruncateTail);
    // The session has no head picture, and the header's image view fills by aspect.
    EXPECT_FALSE(user->iconImageView()->image());
    EXPECT_EQ(header->imageView()->contentMode(), ui::ContentMode::ScaleAspectFill);
}

TEST_F(MeTab, HeadersScrollAwayByTheTopInset) {
    open(1);
    auto& table = *me->funcList();
    const struct {
        double offset;
        double inset;
    } steps[] = {{-5, 0}, {10, -10}, {0, 0}, {20, -20}, {100, -20}, {-10, -20}, {15, -15}};
    for (const auto& step : steps) {
        table.setContentOffset({0, step.offset});
        EXPECT_EQ(table.contentInset().top, step.inset) << "offset " << step.offset;
    }
}

TEST_F(MeTab, OnASmallScreenTheLogOutRowScrollsClearOfTheRaisedCentreTab) {
    // The small-screen size, where the longest list may reach down behind the tab bar.
    ui::Screen::main().setSize({320, 568});
    user->identity().utype = Value(7); // the longest list of rows
    me = std::make_shared<MeMainViewController>();
    // The main tab bar's five stacks, the centre one with the tall picture, "me" the last.
    auto tabs = std::make_shared<KRTabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (int i = 0; i < 5; ++i) {
        auto stack =
            std::make_shared<mainNavViewController>(i == 4 ? me : std::make_shared<ui::ViewController>());
        // Index 2 gets the tall centre picture; the others get a normal tab picture.
        stack->tabBarItem()->setImage(graphics::Image::named(i == 2 ? "center_unselect" : "tabBarbg_4"));
        stacks.push_back(stack);
    }
    tabs->setViewControllers(stacks);
    // The root is a tab bar, not a navigation stack, so the window is built here instead of
    // through show().
    close();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    driver = std::make_unique<ui::test::Driver>(window);
    tabs->setSelectedIndex(4);
    driver->settle();

    auto& table = *me->funcList();
    // Scrolled to its end so the log-out row sits as low as it can go.
    table.setContentOffset(table.maxContentOffset());
    driver->settle();
    auto logout = table.cellForRowAtIndexPath({4, 0});
    ASSERT_TRUE(logout);
    // Converted to window coordinates, to be compared with the centre picture's top.
    const double rowBottom = logout->convertRect(logout->bounds(), nullptr).maxY();
    const auto centre = tabs->krTabBar()->tabBarItems().at(2);
    const double centreTop = centre->imageView()->convertRect(centre->imageView()->bounds(), nullptr).minY();
    // The centre picture rises above the top of the bar, so the row has to clear the picture, not
    // just the bar.
    EXPECT_LT(centreTop, tabs->krTabBar()->convertPoint({0, 0}, nullptr).y) << "the centre tab stands out";
    EXPECT_LE(rowBottom, centreTop);
    EXPECT_TRUE(driver->isTappable(logout));
}

TEST_F(MeTab, EachRowOpensItsScreenOnceWithTheTabBarHidden) {
    const struct {
        int section;
        int row;
        const std::type_info& screen;
    } rows[] = {{1, 0, typeid(userCenterViewController)}, {1, 1, typeid(changePswViewController)},
                {1, 2, typeid(BindingViewController)},    {2, 0, typeid(aboutWebPageViewController)},
                {2, 1, typeid(aboutViewController)},      {3, 0, typeid(settingsViewController)}};
    open(1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.screen.name());
        ASSERT_TRUE(tapRow(r.section, r.row));
        // A second tap before the screen has slid in finds the table locked.
        EXPECT_FALSE(me->funcList()->isUserInteractionEnabled());
        EXPECT_FALSE(tapRow(r.section, r.row));
        finishTransition();
        // Exactly one screen pushed, proving the second tap opened nothing.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        auto top = nav->topViewController();
        EXPECT_EQ(typeid(*top), r.screen);
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        if (auto page = std::dynamic_pointer_cast<aboutWebPageViewController>(top)) {
            EXPECT_EQ(page->url(), std::optional<std::string>("http://127.0.0.1:8080/phone/help/help.html"));
        }
        // Popping makes the screen show again, which is what unlocks the table.
        nav->popViewController(true);
        finishTransition();
        EXPECT_TRUE(me->funcList()->isUserInteractionEnabled()) << "usable again once it shows";
        // The tapped row is no longer selected after coming back.
        EXPECT_FALSE(me->funcList()->indexPathForSelectedRow());
    }
    // The header opens nothing and locks nothing.
    ASSERT_TRUE(tapRow(0, 0));
    finishTransition();
    // Still only the root, and the table was never locked.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(me->funcList()->isUserInteractionEnabled());
}

TEST_F(MeTab, TheBindingAndHelpRowsOpenOtherFeaturesThroughTheSeam) {
    // The seam records which screen was asked for instead of building it.
    auto& screens = recordScreens();
    open(1);
    ASSERT_TRUE(tapRow(1, 2));
    // Needed because the first tap leaves the table locked until the screen shows again.
    me->viewWillAppear(false); // as when the screen shows again
    ASSERT_TRUE(tapRow(2, 0));
    EXPECT_EQ(screens.calls(),
              (std::vector<std::string>{"binding()", "webPage(http://127.0.0.1:8080/phone/help/help.html)"}));
    // The last opening carries this tab's navigation stack.
    EXPECT_EQ(screens.openings().back().nav.lock(), nav);
}

TEST_F(MeTab, BindingWithoutANetworkShowsTheToastAndLeavesTheTableUsable) {
    // Offline, the binding row shows a toast and opens nothing.
    user->connection().networkStatus = 0;
    open(1);
    ASSERT_TRUE(tapRow(1, 2));
    EXPECT_EQ(toasts(), std::vector<std::string>{"无法连接到服务器"});
    EXPECT_TRUE(me->funcList()->isUserInteractionEnabled());
    EXPECT_FALSE(me->funcList()->indexPathForSelectedRow());
    finishTransition();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Once the toast has gone (it takes the taps under it), the next row opens its screen.
    driver->advance(1.5);
    // The change-password row, used to show that taps work again.
    ASSERT_TRUE(tapRow(1, 1));
    finishTransition();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(MeTab, TheLogOutConfirmationPostsLogOutOnceAfterTheLogInFlagIsDown) {
    std::vector<bool> logInFlagAtPost;
    auto observer = std::make_shared<int>(0);
    // Records the log-in flag at the moment each LogOut notification is posted.
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, "LogOut",
        [&](const foundation::Notification&) { logInFlagAtPost.push_back(user->connection().isLogining); });
    open(4);

    // Cancel: nothing happens, the row and the table take touches again.
    ASSERT_TRUE(tapRow(4, 0));
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(alertText(), "退出登录|");
    EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    // While the confirmation is up, both the table and the log-out row refuse touches.
    EXPECT_FALSE(me->funcList()->isUserInteractionEnabled());
    EXPECT_FALSE(cell(4, 0)->isUserInteractionEnabled());
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    // Cancelling posts nothing and keeps the session.
    EXPECT_TRUE(logInFlagAtPost.empty());
    EXPECT_EQ(user->ssid(), kSsid);
    EXPECT_TRUE(me->funcList()->isUserInteractionEnabled());
    EXPECT_TRUE(cell(4, 0)->isUserInteractionEnabled());

    // "确定", while a log-in is marked as running: the flag goes down first.
    user->connection().isLogining = true;
    ASSERT_TRUE(tapRow(4, 0));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    // Exactly one post, with the log-in flag already down when it went out.
    EXPECT_EQ(logInFlagAtPost, std::vector<bool>{false});
    EXPECT_TRUE(me->funcList()->isUserInteractionEnabled());
}

} // namespace
} // namespace me_test
