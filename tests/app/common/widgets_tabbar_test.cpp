/*
 * Tests the custom tab bar controller, its tab items and badges, the dots added to the platform
 * tab bar, and the main navigation controller's look. The TabsTest fixture builds five navigation
 * stacks; the centre one has a 60-high picture and no title. It installs them in a
 * KRTabBarController that becomes the window's root, then lets the driver settle. The tests write
 * to each stack's platform tabBarItem and read the controller's own KRTabBarItem for the same
 * index. The appearance and navigation tests set the shared screen width or system version before
 * they build controllers.
 */
#include "common/widgets/KRTabBarController.h"
#include "common/widgets/KRTabBarItem.h"
#include "common/widgets/TabBarDots.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarItem.h"
#include "tests/support/widgets_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace school;

namespace {

using ui::Rect;

// Makes an image with the given size in whole pixels; the tests use only its dimensions.
std::shared_ptr<graphics::Image> picture(double width, double height) {
    return graphics::Image::create(int(width), int(height));
}

class TabsTest : public WidgetsTest {
protected:
    // Five stacks as the main screen has them; the centre one with a picture taller than the bar.
    void SetUp() override {
        tabs = std::make_shared<KRTabBarController>();
        // The empty third title leaves the centre tab without a title, and its picture is 60 high
        // against 30 for the other tabs.
        const char* titles[] = {"通知", "聊天", "", "动态", "我"};
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        for (int i = 0; i < 5; ++i) {
            roots.push_back(std::make_shared<ui::ViewController>());
            // The first character of an empty string is its terminator, so the centre root gets no
            // title at all.
            if (*titles[i]) roots.back()->setTitle(titles[i]);
            auto nav = std::make_shared<mainNavViewController>(roots.back());
            const double height = i == 2 ? 60 : 30;
            nav->tabBarItem()->setImage(picture(30, height));
            nav->tabBarItem()->setSelectedImage(picture(30, height));
            stacks.push_back(nav);
        }
        tabs->setViewControllers(stacks);
        window->setRootViewController(tabs);
        driver->settle();
    }

    // tab() reads the controller's own items and item() reads the platform item of the same stack;
    // the tests write to one and read the other.
    std::shared_ptr<KRTabBarItem> tab(int index) { return tabs->krTabBar()->tabBarItems().at(index); }
    std::shared_ptr<ui::TabBarItem> item(int index) {
        return tabs->viewControllers().at(index)->tabBarItem();
    }

    std::shared_ptr<KRTabBarController> tabs;
    std::vector<std::shared_ptr<ui::ViewController>> roots;
};

TEST_F(TabsTest, OwnButtonsReplaceThePlatformsWithTheCentreRaised) {
    EXPECT_FALSE(driver->exists("TabBarButton"));
    ASSERT_EQ(tabs->krTabBar()->tabBarItems().size(), 5u);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(tab(0)->isSelected());
    EXPECT_EQ(tabs->krTabBar()->frame(), Rect(0, 0, 320, 49));

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tab(i)->tag(), i);
        // Each tab is 64 wide, a fifth of the 320-wide bar, so tab i starts at 64 × i; the centre
        // tab is 59 high against 49 for the others.
        EXPECT_EQ(tab(i)->frame(), Rect(64.0 * i, 0, 64, i == 2 ? 59 : 49)) << i;
    }
    // An ordinary tab: picture centred 16 below the top, title 3 above the bottom.
    const double h = graphics::TextLayout::layout("聊天", graphics::Font::systemFont(10), {}).size.height;
    // The centre x of 32 is half of the 64-wide tab.
    EXPECT_EQ(tab(1)->imageView()->center(), ui::Point(32, 16));
    EXPECT_EQ(tab(1)->titleLabel()->center().y, 49 - 3 - h / 2);
    EXPECT_TRUE(driver->exists("KRTabBarItem'聊天'"));
    // The centre tab: its tall picture 13 below the top, no title.
    EXPECT_EQ(tab(2)->imageView()->center(), ui::Point(32, 13));
    EXPECT_EQ(tab(2)->titleLabel()->frame().size, ui::Size(0, 0));

    // Tab 0 is selected after setup and tab 1 is not, so these two colours are the selected and
    // the normal title colour.
    EXPECT_EQ(tab(0)->currentTitleColor(), graphics::Color::rgb(3, 160, 255));
    EXPECT_EQ(tab(1)->currentTitleColor(), graphics::Color::rgb(117, 117, 117));
}

TEST_F(TabsTest, TouchDownSelectsAndTheShownTabKeepsItsStack) {
    // The first stack gets a second controller, so the test can see whether touching its tab again
    // pops it.
    auto nav = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);

    // Selection comes with the finger's touch down, before it lifts.
    const ui::Point circle = tab(3)->convertPoint(tab(3)->bounds().center(), nullptr);
    // These assertions run before touchUp, so they hold only if selection happens on touch down;
    // the tab is also not left highlighted.
    window->touchDown(circle);
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_TRUE(tab(3)->isSelected());
    EXPECT_FALSE(tab(3)->isHighlighted());
    EXPECT_FALSE(tab(0)->isSelected());
    window->touchUp(circle);
    driver->settle();
    EXPECT_TRUE(roots[3]->view()->window());

    ASSERT_TRUE(driver->tap(tab(0)));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // A second tap on the tab that is already selected leaves its stack alone: a second later the
    // stack still holds both controllers.
    ASSERT_TRUE(driver->tap(tab(0)));
    driver->advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(TabsTest, BadgeFollowsTheTabItem) {
    auto badge = tab(1)->tabBarBadge();
    // A new tab's badge starts hidden and then follows the badgeValue of the platform item.
    EXPECT_TRUE(badge->isHidden());

    item(1)->setBadgeValue("5");
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->currentTitle(), "5");
    // Picture of 18 x 18 points; the text is narrower than that less 10.
    const double x = 320.0 / 5 * 58 / 375 * 4;
    EXPECT_EQ(badge->frame(), Rect(x, 2, 18, 18));
    driver->settle();
    EXPECT_TRUE(driver->exists("KRTabBarItem'聊天'/KRTabBarBadge'5'"));

    item(1)->setBadgeValue("99+");
    const double wide = graphics::TextLayout::width("99+", graphics::Font::systemFont(11)) + 10;
    // A wider text grows the badge to the text width plus 10, but never below 18.
    EXPECT_EQ(badge->frame().width(), std::max(18.0, wide));

    item(1)->setBadgeValue("");
    EXPECT_FALSE(badge->isHidden());
    // An empty string shows a 12 × 12 badge with no text, unlike nullopt, which hides the badge.
    EXPECT_EQ(badge->frame().size, ui::Size(12, 12));
    EXPECT_EQ(badge->currentTitle(), "");

    item(1)->setBadgeValue(std::nullopt);
    EXPECT_TRUE(badge->isHidden());

    // A title and an image set on the platform item reach the tab's own button.
    item(3)->setTitle("圈子");
    EXPECT_EQ(tab(3)->currentTitle(), "圈子");
    auto other = picture(20, 20);
    item(3)->setImage(other);
    EXPECT_EQ(tab(3)->image(ui::ControlState::Normal), other);
}

TEST_F(TabsTest, DotsOnSingleTabs) {
    auto bar = tabs->tabBar();
    // Each dot is 10 × 10 at y 5, with x = 43 + 64 × index: 43, 107 and 235 for tabs 0, 1 and 3.
    const struct {
        int index;
        Rect frame;
    } cases[] = {{0, {43, 5, 10, 10}}, {1, {107, 5, 10, 10}}, {3, {235, 5, 10, 10}}};
    for (const auto& c : cases) {
        showBadgeOnItemIndex(*bar, c.index);
        // Dots are found by tag 101 + index, so tab 0 uses tag 101 and tab 3 uses tag 104.
        auto* dot = bar->viewWithTag(101 + c.index);
        ASSERT_TRUE(dot) << c.index;
        EXPECT_EQ(dot->frame(), c.frame) << c.index;
        EXPECT_EQ(dot->backgroundColor(), ui::Color::red());
        // A corner radius of half the 10-point side makes the dot round.
        EXPECT_EQ(dot->cornerRadius(), 5);
    }
    // Above the tab buttons, and one per index however often shown.
    showBadgeOnItemIndex(*bar, 3);
    EXPECT_EQ(std::count_if(bar->subviews().begin(), bar->subviews().end(),
                            [](auto& v) { return v->tag() == 104; }),
              1);
    // The dot is the last subview, so it is drawn above the rest, while the controller's own bar
    // stays first.
    EXPECT_EQ(bar->subviews().back()->tag(), 104);
    EXPECT_EQ(bar->subviews().front(), tabs->krTabBar());

    const auto before = bar->subviews().size();
    // Hiding a dot that was never shown removes nothing.
    hideBadgeOnItemIndex(*bar, 4);
    EXPECT_EQ(bar->subviews().size(), before);
    hideBadgeOnItemIndex(*bar, 3);
    EXPECT_FALSE(bar->viewWithTag(104));
    // Hiding tab 3's dot leaves tab 0's dot in place.
    EXPECT_TRUE(bar->viewWithTag(101));
}

TEST_F(TabsTest, PlatformButtonsPutBackAreRemovedAgainOnNotice) {
    auto bar = tabs->tabBar();
    showBadgeOnItemIndex(*bar, 0);
    std::vector<std::shared_ptr<ui::TabBarItem>> items;
    for (auto& c : tabs->viewControllers())
        items.push_back(c->tabBarItem());
    // Setting the items makes the platform bar put its five buttons back.
    bar->setItems(items);
    ASSERT_EQ(bar->buttons().size(), 5u);

    // The notification alone removes those buttons again and keeps the controller's bar and the
    // dot.
    foundation::NotificationCenter::defaultCenter().post("removeOriginControls");
    EXPECT_TRUE(bar->buttons().empty());
    EXPECT_EQ(tabs->krTabBar()->superview(), bar.get());
    EXPECT_TRUE(bar->viewWithTag(101));
}

// The screen and the bar's shared look are the environment's.
using TabBarLook = school::test::AppTest;

TEST_F(TabBarLook, ShadowLineByScreenWidth) {
    const struct {
        double width;
        const char* name;
    } cases[] = {{375, "375-1"}, {414, "414-2"}, {768, "tabBar_line_ipad"}, {320, "tabBar_line5"}};
    for (const auto& c : cases) {
        // The main screen is shared, so its width is set before each controller is built, and the
        // appearance is read only after that controller's view has loaded.
        ui::Screen::main().setSize({c.width, 1024});
        auto tabs = std::make_shared<KRTabBarController>();
        tabs->view();
        ASSERT_TRUE(ui::TabBar::appearance().shadowImage);
        EXPECT_EQ(ui::TabBar::appearance().shadowImage->name(), c.name) << c.width;
        // The shadow image name changes with the width, but every case expects the same background
        // image.
        EXPECT_EQ(ui::TabBar::appearance().backgroundImage->name(), "tabBarbg_4");
    }
}

class MainNavTest : public WidgetsTest {
protected:
    // Sets the system version and then builds and installs a new navigation controller; each call
    // replaces root and nav.
    void show(const std::string& systemVersion) {
        ui::Screen::main().setSystemVersion(systemVersion);
        root = std::make_shared<ui::ViewController>();
        nav = std::make_shared<mainNavViewController>(root);
        window->setRootViewController(nav);
        driver->settle();
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<mainNavViewController> nav;
};

TEST_F(MainNavTest, BarLook) {
    show("9.3");
    auto bar = nav->navigationBar();
    ASSERT_TRUE(bar->backgroundImage());
    EXPECT_EQ(bar->backgroundImage()->name(), "navBarBack.png");
    EXPECT_TRUE(bar->isTranslucent());
    EXPECT_EQ(bar->titleColor(), ui::Color::white());
    EXPECT_EQ(bar->titleFont(), graphics::Font::systemFont(20));
    EXPECT_EQ(bar->tintColor(), ui::Color::white());
}

TEST_F(MainNavTest, OwnBackButtonOnlyBeforeSeven) {
    show("9.3");
    auto pushed = std::make_shared<ui::ViewController>();
    nav->pushViewController(pushed, false);
    // Under 9.3 a pushed controller gets no left item, so the platform back button remains.
    EXPECT_FALSE(pushed->navigationItem()->leftBarButtonItem());

    // Under 6.1 the root, which has nothing to go back to, gets no back item.
    show("6.1");
    EXPECT_FALSE(root->navigationItem()->leftBarButtonItem());
    auto own = ui::BarButtonItem::withTitle("关闭");
    auto withOwn = std::make_shared<ui::ViewController>();
    withOwn->navigationItem()->setLeftBarButtonItem(own);
    nav->pushViewController(withOwn, false);
    // A left item that the controller set itself is kept.
    EXPECT_EQ(withOwn->navigationItem()->leftBarButtonItem(), own);

    pushed = std::make_shared<ui::ViewController>();
    nav->pushViewController(pushed, false);
    auto back = pushed->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    // Otherwise a custom view of 20 × 20 is put in as the left item.
    EXPECT_EQ(back->customView()->frame().size, ui::Size(20, 20));
    driver->settle();
    ASSERT_TRUE(driver->tap(back->customView()));
    // After the tap and 0.35 s, the last pushed controller is popped, which leaves withOwn on top.
    driver->advance(0.35);
    EXPECT_EQ(nav->topViewController(), withOwn);
}

} // namespace
