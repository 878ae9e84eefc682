/*
 * Tests view controller containers placed in the fixture's window: a navigation stack, modal
 * presentation and a tab bar controller. Each Page writes its life-cycle calls into a shared log;
 * take() returns and clears that log, so each check sees only the calls since the last one. A
 * driver advances time, settles layout, taps views found by query and tells whether a view is in
 * the window's visible tree. An animated transition takes 0.35 s: the will-calls come at once and
 * the did-calls only when that time has fully passed. Other tests cover refused overlapping
 * transitions, bar contents, title layout, badges and rebuilding the tab buttons.
 */
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// A screen that writes its life-cycle calls into a shared log.
class Page : public ViewController {
public:
    // The name is also the title that the navigation bar and the tab buttons show.
    Page(std::string name, std::shared_ptr<Log> log) : m_name(std::move(name)), m_log(std::move(log)) {
        setTitle(m_name);
    }
    void viewDidLoad() override { m_log->push_back(m_name + ".load"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + ".didDisappear"); }

private:
    std::string m_name;
    std::shared_ptr<Log> m_log;
};

struct ControllersTest : UiTest {
    std::shared_ptr<Log> log = std::make_shared<Log>();
    test::Driver driver{window};

    std::shared_ptr<Page> screen(const std::string& name) { return std::make_shared<Page>(name, log); }
    // Returns the calls so far and leaves the log empty.
    Log take() { return std::exchange(*log, {}); }
    // Is the controller's view inside the window's visible tree?
    bool onScreen(ViewController& vc) { return vc.isViewLoaded() && driver.isVisible(*vc.view()); }
};

} // namespace

TEST_F(ControllersTest, NavigationLifeCycleFollowsThePlatformOrder) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    // Becoming the window's root loads the stack's root and shows it.
    EXPECT_EQ(take(), (Log{"A.load", "A.willAppear", "A.didAppear"}));

    // Each step: what the stack does, the calls at once, the calls once 0.35 s have passed.
    struct Step {
        // Each step lists the calls expected at once, the calls expected after the transition, and
        // the resulting stack.
        const char* name;
        std::function<void()> act;
        // Calls expected as soon as act returns.
        Log atOnce;
        // Calls expected only once the transition has ended; empty for a step without animation.
        Log afterTransition;
        // The controllers expected on the stack, bottom first.
        std::vector<ViewController*> stack;
    } steps[] = {
        {"push B",
         [&] { nav->pushViewController(b, true); },
         {"B.load", "A.willDisappear", "B.willAppear"},
         {"A.didDisappear", "B.didAppear"},
         {a.get(), b.get()}},
        {"push C without animation",
         [&] { nav->pushViewController(c, false); },
         {"C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"},
         {},
         {a.get(), b.get(), c.get()}},
        {"pop C",
         [&] { EXPECT_EQ(nav->popViewController(true), c); },
         {"C.willDisappear", "B.willAppear"},
         {"C.didDisappear", "B.didAppear"},
         {a.get(), b.get()}},
        {"push C again: loaded once only",
         [&] { nav->pushViewController(c, true); },
         {"B.willDisappear", "C.willAppear"},
         {"B.didDisappear", "C.didAppear"},
         {a.get(), b.get(), c.get()}},
        {"pop to root: B in between is not told",
         [&] { EXPECT_EQ(nav->popToRootViewController(true).size(), 2u); },
         {"C.willDisappear", "A.willAppear"},
         {"C.didDisappear", "A.didAppear"},
         {a.get()}},
        {"pop the root: nothing",
         [&] { EXPECT_EQ(nav->popViewController(true), nullptr); },
         {},
         {},
         {a.get()}},
    };
    for (auto& s : steps) {
        s.act();
        EXPECT_EQ(take(), s.atOnce) << s.name;
        // At 0.34 s the transition has not ended; the next 0.01 s ends it.
        driver.advance(0.34);
        EXPECT_EQ(take(), Log{}) << s.name << ": nothing before the transition's end";
        driver.advance(0.01);
        EXPECT_EQ(take(), s.afterTransition) << s.name;
        std::vector<ViewController*> stack;
        // Copies raw pointers, so the stack compares with the step's list.
        for (auto& vc : nav->viewControllers())
            stack.push_back(vc.get());
        EXPECT_EQ(stack, s.stack) << s.name;
        // After every step, the top controller's view is in the window.
        EXPECT_TRUE(onScreen(*nav->topViewController())) << s.name;
    }
    // B left the stack in the pop to the root, so its view is off screen.
    EXPECT_FALSE(onScreen(*b));
    EXPECT_EQ(b->navigationController(), nullptr) << "popped controllers lose their parent";
    EXPECT_EQ(c->navigationController(), nullptr);
    EXPECT_EQ(a->navigationController(), nav);
}

TEST_F(ControllersTest, ASecondPushOrPopDuringASlideIsRefused) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    // Drops the root's own calls.
    take();
    // A double tap: the second push while the first slides opens nothing.
    nav->pushViewController(b, true);
    // Refused while B slides in: C is never loaded and logs nothing.
    nav->pushViewController(c, true);
    EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear", "B.willAppear"}));
    driver.advance(0.35);
    EXPECT_EQ(take(), (Log{"A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(onScreen(*b));
    EXPECT_FALSE(c->isViewLoaded());

    // Two quick back taps pop one screen, not the root's too.
    nav->pushViewController(c, true);
    driver.advance(0.35);
    EXPECT_EQ(nav->popViewController(true), c);
    // Refused during C's slide out, so B stays on top instead of the root.
    EXPECT_EQ(nav->popViewController(true), nullptr);
    driver.advance(0.35);
    // The one pop that went through leaves B on top.
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(onScreen(*b));

    // A pop without animation is the code's own step: it finishes the slide and goes through.
    nav->pushViewController(c, true);
    // C is still sliding in, yet the pop without animation ends that slide and pops C at once.
    EXPECT_EQ(nav->popViewController(false), c);
    EXPECT_EQ(nav->topViewController(), b);

    // Once the slide has ended, the next push goes through; popping to the root finishes a
    // slide rather than being lost.
    nav->pushViewController(c, true);
    // Pops to the root during C's slide, removing both B and C.
    EXPECT_EQ(nav->popToRootViewController(false).size(), 2u);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_TRUE(onScreen(*a));
    EXPECT_FALSE(onScreen(*c));
}

TEST_F(ControllersTest, NavigationBarShowsTheTopItemAndItsBackArrowPops) {
    auto a = screen("首页"), b = screen("详情");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    auto bar = nav->navigationBar();
    // The bar shows the top controller's title.
    EXPECT_EQ(bar->titleLabel()->text(), "首页");
    EXPECT_EQ(bar->leftView(), nullptr) << "the root has no back arrow";

    int pressed = 0;
    auto target = std::make_shared<int>(0);
    b->navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle("保存", BarButtonItem::Style::Plain, target, [&] { ++pressed; }));
    nav->pushViewController(b, false);
    // Settles so the bar has laid out the pushed item.
    driver.settle();
    EXPECT_EQ(bar->titleLabel()->text(), "详情");
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_EQ(bar->leftView(), bar->backButton());
    // The driver finds the bar's button by its class and title.
    EXPECT_TRUE(driver.tap("Button'保存'"));
    EXPECT_EQ(pressed, 1);

    // Renaming the controller retitles the bar at once, without a settle.
    b->setTitle("新标题");
    EXPECT_EQ(bar->titleLabel()->text(), "新标题") << "the bar follows the item";

    // A left item replaces the back arrow.
    auto left = BarButtonItem::withTitle("关闭");
    b->navigationItem()->setLeftBarButtonItem(left);
    // A left item takes the place of the back button.
    EXPECT_NE(bar->leftView(), bar->backButton());
    // Clearing the left item brings the back button back for the tap below.
    b->navigationItem()->setLeftBarButtonItem(nullptr);

    // The back tap pops with animation, and after 0.35 s the root is on top.
    EXPECT_TRUE(driver.tap(bar->backButton()));
    driver.advance(0.35);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(bar->titleLabel()->text(), "首页");

    // Hidden, the bar leaves the visible tree once layout settles.
    nav->setNavigationBarHidden(true);
    driver.settle();
    EXPECT_FALSE(driver.isVisible(*bar));
}

TEST_F(ControllersTest, ATitleTakesTheRoomTheSideButtonsLeave) {
    auto page = screen("短");
    auto nav = std::make_shared<NavigationController>(page);
    window->setRootViewController(nav);
    // A wide left item (a web page's back and close buttons) and none on the right.
    page->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withCustomView(std::make_shared<View>(Rect{0, 0, 100, 30})));
    driver.settle();
    auto bar = nav->navigationBar();
    auto label = bar->titleLabel();
    // A short title keeps to the bar's centre.
    EXPECT_DOUBLE_EQ(label->frame().midX(), bar->bounds().midX()) << "a short title stays centred";

    // Too long for the centre between two sides as wide as the left one, short enough for the
    // room beside it: shown whole, off the centre.
    page->setTitle("客户端能力的测试页");
    driver.settle();
    // The right edge of the left view.
    const double leftEnd = bar->leftView()->frame().maxX();
    // The title's width on one line, with no limit.
    const double whole = label->sizeThatFits({1000, 44}).width;
    // Too wide for a centred title that keeps the width of leftEnd clear on both sides.
    ASSERT_GT(whole, bar->bounds().width() - 2 * leftEnd);
    // Yet narrower than the room from leftEnd to the right edge, less 16.
    ASSERT_LT(whole, bar->bounds().width() - leftEnd - 16);
    // Laid out at its full width, right of the left view and inside the bar.
    EXPECT_DOUBLE_EQ(label->frame().width(), whole);
    EXPECT_GT(label->frame().minX(), leftEnd);
    EXPECT_LE(label->frame().maxX(), bar->bounds().width());
    // The driver's dump shows no truncated label.
    EXPECT_EQ(driver.dump().find("truncated"), std::string::npos) << driver.dump();
}

TEST_F(ControllersTest, SetViewControllersReplacesTheStack) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);
    take();
    // Replacing [A, B] by [A, C] without animation: C loads, and the appearance calls run at once
    // in push order.
    nav->setViewControllers({a, c}, false);
    EXPECT_EQ(take(), (Log{"C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // B is released from the container.
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(c->navigationController(), nav);
    EXPECT_TRUE(onScreen(*c));
}

TEST_F(ControllersTest, ModalPresentationCoversTheWindowAndCompletes) {
    auto a = screen("A"), m = screen("M");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    take();
    int presented = 0, dismissed = 0;
    // Presented from A, but the root container holds the presentation.
    a->presentViewController(m, true, [&] { ++presented; });
    EXPECT_EQ(take(), (Log{"M.load", "A.willDisappear", "M.willAppear"}));
    EXPECT_EQ(nav->presentedViewController(), m) << "the root container presents";
    EXPECT_EQ(m->presentingViewController(), nav);
    // The completion runs once the 0.35 s transition ends.
    driver.advance(0.35);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(take(), (Log{"A.didDisappear", "M.didAppear"}));
    // The presented view fills the window and sits directly inside it.
    EXPECT_EQ(m->view()->frame(), window->bounds());
    EXPECT_EQ(m->view()->superview(), window.get());

    // A second presentation while one is up is refused.
    a->presentViewController(screen("X"), false);
    EXPECT_EQ(nav->presentedViewController(), m);

    m->dismissViewController(true, [&] { ++dismissed; });
    EXPECT_EQ(take(), (Log{"M.willDisappear", "A.willAppear"}));
    // The completion waits for the transition.
    EXPECT_EQ(dismissed, 0);
    driver.advance(0.35);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(take(), (Log{"M.didDisappear", "A.didAppear"}));
    // The dismissal takes the view out of the window.
    EXPECT_EQ(m->view()->superview(), nullptr);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

namespace {

struct TabsTest : ControllersTest {
    // One root screen for each tab, each inside its own navigation controller.
    std::shared_ptr<Page> home = screen("通知"), chat = screen("聊天"), me = screen("我");
    std::shared_ptr<NavigationController> homeNav = std::make_shared<NavigationController>(home);
    std::shared_ptr<NavigationController> chatNav = std::make_shared<NavigationController>(chat);
    std::shared_ptr<NavigationController> meNav = std::make_shared<NavigationController>(me);
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();

    TabsTest() {
        tabs->setViewControllers({homeNav, chatNav, meNav});
        window->setRootViewController(tabs);
        driver.settle();
        // Clears the calls made while setting up.
        take();
    }
    std::vector<std::string> buttonTitles() {
        std::vector<std::string> out;
        // Titles in tab order, read from each button's label.
        for (auto& b : tabs->tabBar()->buttons())
            out.push_back(b->titleLabel()->text());
        return out;
    }
};

// Refuses the tab titled "我", and logs every question and every selection.
struct Refusing : TabBarControllerDelegate {
    std::vector<std::string> asked;
    std::vector<std::string> selected;
    bool shouldSelectViewController(TabBarController&, ViewController& vc) override {
        asked.push_back(vc.tabBarItem()->title());
        return vc.tabBarItem()->title() != "我";
    }
    void didSelectViewController(TabBarController&, ViewController& vc) override {
        selected.push_back(vc.tabBarItem()->title());
    }
};

} // namespace

TEST_F(TabsTest, TabsTakeTheirRootsTitlesAndSelectionSendsTheAppearanceCalls) {
    // Each tab takes its title from its navigation controller's root.
    EXPECT_EQ(buttonTitles(), (std::vector<std::string>{"通知", "聊天", "我"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(onScreen(*home));
    EXPECT_EQ(home->tabBarController(), tabs);

    // The calls come in this order: the old tab will disappear, the new one loads and will appear,
    // then the two did-calls.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(take(), (Log{"通知.willDisappear", "聊天.load", "聊天.willAppear", "通知.didDisappear",
                           "聊天.didAppear"}));
    EXPECT_TRUE(onScreen(*chat));
    EXPECT_FALSE(onScreen(*home));
    // Only the selected tab's button shows as selected.
    EXPECT_TRUE(tabs->tabBar()->buttons()[1]->isSelected());
    EXPECT_FALSE(tabs->tabBar()->buttons()[0]->isSelected());

    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "an index outside the tabs changes nothing";
    EXPECT_EQ(take(), Log{});

    home->setTitle("消息");
    EXPECT_EQ(buttonTitles()[0], "消息") << "a root's new title reaches its tab";
}

TEST_F(TabsTest, TouchingATabAsksTheDelegate) {
    auto delegate = std::make_shared<Refusing>();
    tabs->setDelegate(delegate);
    // Refused: the delegate is asked but the selection stays.
    EXPECT_TRUE(driver.tap("TabBarButton'我'"));
    EXPECT_EQ(tabs->selectedIndex(), 0) << "refused";
    EXPECT_TRUE(driver.tap("TabBarButton'聊天'"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"我", "聊天"}));
    // Only the granted selection is reported.
    EXPECT_EQ(delegate->selected, (std::vector<std::string>{"聊天"}));
}

TEST_F(TabsTest, BadgesFollowTheTabItem) {
    auto button = [&] { return tabs->tabBar()->buttons()[1]; };
    // An empty string still shows a badge; no value hides it.
    struct Case {
        std::optional<std::string> value;
        bool shown;
        std::string text;
    } cases[] = {{"5", true, "5"}, {"99+", true, "99+"}, {"", true, ""}, {std::nullopt, false, ""}};
    for (auto& c : cases) {
        chatNav->tabBarItem()->setBadgeValue(c.value);
        driver.settle();
        // Shown means the badge view is not hidden.
        EXPECT_EQ(!button()->badgeView()->isHidden(), c.shown) << c.text;
        EXPECT_EQ(button()->badgeLabel()->text(), c.text);
        // The dump holds "badge=" with the text, followed by a newline or a space, exactly when
        // the badge shows.
        EXPECT_EQ(driver.dump().find("badge=" + c.text + "\n") != std::string::npos ||
                      driver.dump().find("badge=" + c.text + " ") != std::string::npos,
                  c.shown)
            << driver.dump();
    }
    chatNav->tabBarItem()->setBadgeValue("5");
    driver.settle();
    // The width with one character, to compare with the empty badge.
    const Rect empty = button()->badgeView()->frame();
    chatNav->tabBarItem()->setBadgeValue("");
    driver.settle();
    EXPECT_LT(button()->badgeView()->frame().width(), empty.width()) << "an empty badge is a small dot";
}

TEST_F(TabsTest, OwnTabButtonsCanBeReplacedAndComeBackWithNewTabs) {
    auto bar = tabs->tabBar();
    auto own = View::create({0, 0, 320, 49});
    bar->addSubview(own);
    // Walks a copy because removeFromSuperview changes the subviews; only controls are removed, so
    // the test's own plain view stays.
    for (auto& sub : std::vector<std::shared_ptr<View>>(bar->subviews())) {
        if (std::dynamic_pointer_cast<Control>(sub)) sub->removeFromSuperview();
    }
    EXPECT_TRUE(bar->buttons().empty());
    EXPECT_EQ(own->superview(), bar.get());
    tabs->setSelectedIndex(2); // selection still works without the buttons
    EXPECT_TRUE(onScreen(*me));

    // New tabs rebuild the buttons, and the test's own view stays in the bar as its last subview.
    tabs->setViewControllers({homeNav, chatNav});
    EXPECT_EQ(bar->buttons().size(), 2u) << "a change of tabs makes the buttons anew";
    EXPECT_EQ(own->superview(), bar.get());
    EXPECT_EQ(bar->subviews().back(), own) << "under what the screen put there";
    // The selected tab's controller is gone, so the selection falls back to index 0.
    EXPECT_EQ(tabs->selectedIndex(), 0) << "the selected tab and its index are gone";
    EXPECT_TRUE(onScreen(*home));
    EXPECT_FALSE(onScreen(*me));
    // A controller that left the tabs loses its tab bar controller.
    EXPECT_EQ(me->tabBarController(), nullptr);

    tabs->setSelectedIndex(1);
    // chatNav stays selected and is still at index 1 in the new order.
    tabs->setViewControllers({meNav, chatNav, homeNav});
    EXPECT_EQ(tabs->selectedIndex(), 1) << "the selected controller keeps its selection";
    // chatNav moves to index 0 and keeps the selection.
    tabs->setViewControllers({chatNav, homeNav});
    EXPECT_EQ(tabs->selectedIndex(), 0) << "same controller, new index";
    EXPECT_TRUE(onScreen(*chat));
}

TEST_F(ControllersTest, LayoutPassesOfAContainerReachTheController) {
    // A tab bar controller that draws its own bar: it drops the bar's buttons at layout.
    struct OwnBar : TabBarController {
        int layouts = 0;
        // Runs on each layout pass of the controller's view, walking a copy of the bar's subviews
        // so that removing controls is safe during the walk.
        void viewWillLayoutSubviews() override {
            ++layouts;
            for (auto& sub : std::vector<std::shared_ptr<View>>(tabBar()->subviews())) {
                if (std::dynamic_pointer_cast<Control>(sub)) sub->removeFromSuperview();
            }
        }
    };
    auto tabs = std::make_shared<OwnBar>();
    tabs->setViewControllers({screen("A"), screen("B")});
    window->setRootViewController(tabs);
    driver.settle();
    // At least one layout pass reached the controller.
    EXPECT_GT(tabs->layouts, 0);
    // The override removed the buttons after the tabs made them.
    EXPECT_TRUE(tabs->tabBar()->buttons().empty());
    // Three new tabs rebuild the buttons, and the layout pass that follows removes them again.
    tabs->setViewControllers({screen("C"), screen("D"), screen("E")});
    driver.settle();
    EXPECT_TRUE(tabs->tabBar()->buttons().empty()) << "new tabs bring a layout pass";
}

TEST_F(TabsTest, PushedScreenThatHidesTheBottomBarHidesTheTabBarUntilPopped) {
    auto detail = screen("详情");
    // Marks detail to hide the tab bar while it is on the stack.
    detail->setHidesBottomBarWhenPushed(true);
    auto plain = screen("普通");
    homeNav->pushViewController(plain, false);
    driver.settle();
    // A plain pushed screen keeps the tab bar.
    EXPECT_TRUE(driver.isVisible(*tabs->tabBar()));
    homeNav->pushViewController(detail, true);
    driver.advance(0.35);
    // After the push's 0.35 s the tab bar is off screen.
    EXPECT_FALSE(driver.isVisible(*tabs->tabBar()));
    homeNav->popViewController(true);
    driver.advance(0.35);
    // Popping detail brings the bar back.
    EXPECT_TRUE(driver.isVisible(*tabs->tabBar()));
    // The popped screen no longer belongs to the tab bar controller.
    EXPECT_EQ(detail->tabBarController(), nullptr);
}
