/*
 * Exercises the test driver that finds, taps and types into the views of the fixture's window, and
 * the renderer that snapshots a window or writes it as a PNG. The DriverTest fixture builds one
 * screen under the window: a tagged label, four buttons in different states, a cover view and a
 * text field. Each button's TouchUpInside adds to a per-title counter. Tests reach these views
 * through selectors built from a class, quoted text, `~` partial text, `#` tag, `/` paths and
 * `{state}`. Fake alert and scroll classes implement only the driving hooks, so what the driver
 * calls shows in their own records. The last test moves the driver's clock across
 * ViewController::kTransitionDuration to check when screen changes are reported.
 */
#include "platform/ui/Button.h"
#include "platform/ui/DriverHooks.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <cmath>
#include <filesystem>
#include <functional>

using namespace ui;
using ui::test::Driver;

namespace {

// A small screen: a title, four buttons in different states, and a field.
struct DriverTest : UiTest {
    // Spans the whole 320 x 568 screen; every view the fixture makes sits under it, so dump(root)
    // lists them in the order they were added.
    std::shared_ptr<View> root = View::create({0, 0, 320, 568});
    // Keyed by button title; operator[] inserts 0 for a title never tapped, so the tap test can
    // read any title without a prior entry.
    std::map<std::string, int> taps;

    // The action captures the title by value, so each button bumps its own counter. The button is
    // returned so callers can chain setHidden or setEnabled.
    std::shared_ptr<Button> addButton(const std::string& title, Rect frame) {
        auto b = Button::create(ButtonType::Custom, frame);
        b->setTitle(title);
        b->addAction(ControlEvent::TouchUpInside, [this, title](Control&) { ++taps[title]; });
        root->addSubview(b);
        return b;
    }

    // root joins the window before its children are added, and each test builds its Driver only
    // after this constructor has run, so the whole screen is in place when the driver looks.
    DriverTest() {
        window->addSubview(root);
        auto title = Label::create({0, 20, 320, 44});
        title->setText("标题");
        title->setTag(5);
        root->addSubview(title);
        addButton("登录", {20, 100, 280, 44});
        addButton("隐藏", {20, 150, 280, 44})->setHidden(true);
        addButton("禁用", {20, 200, 280, 44})->setEnabled(false);
        addButton("被盖住", {20, 250, 280, 44});
        // Added after the button it covers, so it lies above it: it spans y 240 to 300, over the
        // button's 250 to 294, and so it gets touches aimed at that button.
        root->addSubview(View::create({0, 240, 320, 60})); // the cover
        auto field = TextField::create({20, 320, 280, 30});
        field->setPlaceholder("学籍号/手机号码");
        root->addSubview(field);
    }
};

} // namespace

// Each case first asks isTappable, then taps, then reads the counter for the text between the
// selector's quotes. The first case therefore expects exactly one tap, which shows that asking
// taps nothing.
TEST_F(DriverTest, TapsReachOnlyVisibleUncoveredEnabledViews) {
    Driver d;
    struct Case {
        const char* selector;
        bool result;
        int taps;
    } cases[] = {
        {"Button'登录'", true, 1}, {"'隐藏'", false, 0}, // not in the visible tree
        {"'禁用'", false, 0},                            // the touch goes to the view behind
        {"'被盖住'", false, 0},                          // the cover takes it
        {"'标题'", true, 0},                             // a label is tapped through to its holder
        {"'没有'", false, 0},
    };
    // All cases share one fixture, so counters accumulate across cases. Each title appears once,
    // so each expected count is that case's own.
    for (auto& c : cases) {
        // For the last case find gives null, and isTappable must answer false rather than fail.
        EXPECT_EQ(d.isTappable(d.find(c.selector)), c.result) << c.selector << " (asking taps nothing)";
        EXPECT_EQ(d.tap(c.selector), c.result) << c.selector;
        // The title is the bytes between the first and last quote. For "Button'登录'", the first
        // quote is at 6 and the last at 13, because each of the two characters is three UTF-8
        // bytes; that gives substr(7, 6). For "'标题'" no button has that title, so the count is 0
        // even though the tap succeeds.
        EXPECT_EQ(
            taps[std::string(c.selector)
                     .substr(std::string(c.selector).find('\'') + 1,
                             std::string(c.selector).rfind('\'') - std::string(c.selector).find('\'') - 1)],
            c.taps)
            << c.selector;
    }
}

TEST_F(DriverTest, FindsByTextTagClassAndPath) {
    Driver d;
    // The label is the only view given tag 5.
    EXPECT_EQ(d.find("#5"), d.find("Label'标题'"));
    // Of the four buttons, the disabled and covered ones still count. findAll filters on
    // visibility only, not on whether a touch would reach the view.
    EXPECT_EQ(d.findAll("Button").size(), 3u) << "the hidden one does not count";
    // `~` matches quoted text anywhere in a view's text, and the path puts the Button under a
    // View.
    EXPECT_EQ(d.find("View/Button~'盖'")->texts().front(), "被盖住");
    EXPECT_EQ(d.find("Label'登录'"), nullptr) << "a button's title label is part of the button";
    EXPECT_NE(d.findAs<TextField>("'学籍号/手机号码'"), nullptr);
    // '#' with no tag after it, like the unclosed quote below, parses to an empty selector, and an
    // empty selector finds nothing.
    EXPECT_EQ(d.find("Button#"), nullptr) << "a malformed selector finds nothing";
    EXPECT_TRUE(ui::test::parseSelector("Button'a").empty());
    // By a state the dump tells.
    EXPECT_EQ(d.find("Button{disabled}")->texts().front(), "禁用");
    EXPECT_EQ(d.findAll("{disabled}").size(), 1u);
    // Class and state must both hold, and the only disabled view is a Button.
    EXPECT_EQ(d.find("Label{disabled}"), nullptr);
    // Empty braces and an unclosed brace are rejected like the malformed quote and tag.
    EXPECT_TRUE(ui::test::parseSelector("Button{}").empty());
    EXPECT_TRUE(ui::test::parseSelector("Button{disabled").empty());
}

// type fails until a tap gives the field focus. "13800" with two characters deleted backward
// leaves "138". After dismissKeyboard the test advances 0.25 seconds before it expects the
// keyboard gone.
TEST_F(DriverTest, TypesIntoTheFocusedFieldAfterATap) {
    Driver d;
    EXPECT_FALSE(d.type("x")) << "nothing focused yet";
    ASSERT_TRUE(d.tap("TextField"));
    EXPECT_TRUE(d.keyboardVisible());
    EXPECT_TRUE(d.type("13800"));
    EXPECT_TRUE(d.deleteBackward(2));
    auto field = d.findAs<TextField>("TextField");
    EXPECT_EQ(field->text(), "138");
    // Compares shared pointers, so the focused view must be this same field object.
    EXPECT_EQ(d.focusedView(), field);
    d.dismissKeyboard();
    d.advance(0.25);
    EXPECT_FALSE(d.keyboardVisible());
}

TEST_F(DriverTest, DumpShowsTheVisibleTree) {
    Driver d;
    taps.clear();
    auto field = d.findAs<TextField>("TextField");
    field->setSecureTextEntry(true);
    field->setText("abc");
    // The format is two spaces per level, the class, "#tag" when one is set, the frame, the quoted
    // text, then state words. The hidden button is absent. The secure field shows one bullet per
    // character of "abc".
    EXPECT_EQ(d.dump(root.get()), "View (0, 0, 320, 568)\n"
                                  "  Label #5 (0, 20, 320, 44) \"标题\"\n"
                                  "  Button (20, 100, 280, 44) \"登录\"\n"
                                  "  Button (20, 200, 280, 44) \"禁用\" disabled\n"
                                  "  Button (20, 250, 280, 44) \"被盖住\"\n"
                                  "  View (0, 240, 320, 60)\n"
                                  "  TextField (20, 320, 280, 30) \"•••\" secure\n");
    // Same order as the dump. The cover has no text, and the secure field contributes its masked
    // text, not "abc".
    EXPECT_EQ(d.visibleTexts(), (std::vector<std::string>{"标题", "登录", "禁用", "被盖住", "•••"}));
}

// A segment title is reached as a path step under the control. Tapping the segment that is already
// selected must not fire ValueChanged, so two taps leave one change.
TEST_F(UiTest, DriverTapsSegmentsByTheirTitles) {
    auto seg = SegmentedControl::create({"消息", "通讯录"});
    seg->setFrame({60, 100, 200, 30});
    window->addSubview(seg);
    int changes = 0;
    seg->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    Driver d;
    EXPECT_TRUE(d.tap("SegmentedControl/'通讯录'"));
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_TRUE(d.tap("'通讯录'"));
    EXPECT_EQ(changes, 1) << "the selected segment again changes nothing";
}

namespace {

// Stand-ins for the alert and scroll view classes, with just the hooks.
struct FakeAlert : View, AlertDriving {
    // Two buttons by default; the test gives the second alert a single title.
    std::vector<std::string> titles{"取消", "确定"};
    std::vector<int> pressed;
    int numberOfButtons() const override { return int(titles.size()); }
    // Indexes titles without a check, so the driver must keep i below numberOfButtons; pressing
    // index 1 on a one-button alert must return false.
    std::string buttonTitleAtIndex(int i) const override { return titles[i]; }
    // Records the index, then leaves the window, so the alert beneath becomes frontmost and, once
    // both are pressed, none remains.
    void pressButtonAtIndex(int i) override {
        pressed.push_back(i);
        removeFromSuperview();
    }
};

struct FakeScroll : View, ScrollDriving {
    Point offset;
    std::vector<std::string> log;
    void beginDragging() override { log.push_back("begin"); }
    // The offset moves opposite to the finger. scroll(scroll, 40) from offset 100 ends at 140, so
    // the driver's drags add up to -40 in y.
    void dragBy(Point d) override { offset.y -= d.y; }
    // Logs the offset truncated to int when the drag ends; the test reads this after scroll.
    void endDragging() override { log.push_back("end at " + std::to_string(int(offset.y))); }
    Point contentOffset() const override { return offset; }
    Size contentSize() const override { return {320, 1000}; }
    // Top inset 64 and bottom 49 with 1000 points of content are what the driver can read of the
    // scroll range.
    EdgeInsets contentInset() const override { return {64, 0, 49, 0}; }
    void pullDown() override { log.push_back("pull down"); }
    void pullUp() override { log.push_back("pull up"); }
};

} // namespace

TEST_F(UiTest, DriverPressesTheFrontmostAlertAndDragsScrollViews) {
    auto first = std::make_shared<FakeAlert>();
    auto second = std::make_shared<FakeAlert>();
    second->titles = {"好"};
    window->addSubview(first);
    window->addSubview(second);
    Driver d;
    // The later-added alert lies in front, so its single title is the one listed.
    EXPECT_EQ(d.alertButtonTitles(), std::vector<std::string>{"好"});
    EXPECT_FALSE(d.pressAlertButton(1));
    EXPECT_TRUE(d.pressAlertButton(0));
    // With the front alert gone, the title "确定" picks index 1 on the first alert, as its pressed
    // record shows.
    EXPECT_TRUE(d.pressAlertButton("确定"));
    EXPECT_EQ(first->pressed, std::vector<int>{1});
    EXPECT_FALSE(d.hasAlert());

    auto scroll = std::make_shared<FakeScroll>();
    scroll->setFrame({0, 0, 320, 568});
    // Offset -64 equals the top inset, that is, scrolled to the very top.
    scroll->offset = {0, -64};
    window->addSubview(scroll);
    // Pulls are the scroll view's own: only it knows how far its refresh controls reach.
    EXPECT_TRUE(d.pullDown(scroll));
    EXPECT_EQ(scroll->log.back(), "pull down");
    EXPECT_TRUE(d.pullUp(scroll));
    EXPECT_EQ(scroll->log.back(), "pull up");
    scroll->offset = {0, 100};
    EXPECT_TRUE(d.scroll(scroll, 40));
    EXPECT_EQ(scroll->log.back(), "end at 140");
    // A plain View has no ScrollDriving hooks, so pulling it fails.
    EXPECT_FALSE(d.pullDown(View::create()));
}

// --- Rendering

TEST_F(UiTest, ScreenshotHasTheExpectedColoursAtKnownPoints) {
    // Probes below are in window points on this 100 x 100 window; where nothing is drawn they
    // expect white.
    window->setFrame({0, 0, 100, 100});
    auto red = View::create({10, 10, 30, 30});
    red->setBackgroundColor(Color::red());
    // Green covers window points 30 to 60, but red ends at 40, so only 30 to 40 shows green and
    // (45, 45) falls on the white behind.
    auto inner = View::create({20, 20, 30, 30}); // clipped by red at 30 x 30
    inner->setBackgroundColor(Color::green());
    red->setClipsToBounds(true);
    red->addSubview(inner);
    auto half = View::create({50, 50, 40, 40});
    half->setBackgroundColor(Color::blue());
    // Blue (0, 0, 1) at half alpha over white gives r = g = 0.5·0 + 0.5·1 = 0.5 and b = 1, the
    // probe's expected colour.
    half->setAlpha(0.5);
    auto hidden = View::create({0, 0, 100, 100});
    hidden->setBackgroundColor(Color::black());
    // Spans the whole window in black, so any probe expecting white would fail if hidden views
    // were drawn.
    hidden->setHidden(true);
    auto bordered = View::create({50, 0, 40, 40});
    // A 4-point border inside x 50 to 90, with no background: x 51 is border, x 70 is the white
    // behind.
    bordered->setBorderWidth(4);
    bordered->setBorderColor(Color::black());
    auto moved = View::create({0, 60, 20, 20});
    moved->setBackgroundColor(Color::black());
    // The frame stays at y 60 to 80 but it draws 15 lower, at 75 to 95, so (10, 85) is black and
    // (10, 65) is white.
    moved->setTransform(Transform::translation(0, 15));
    for (auto& v : {red, half, hidden, bordered, moved})
        window->addSubview(v);

    auto painter = Renderer::snapshot(*window, 2);
    // Compares r, g and b only, each within 0.02, to absorb blending rounding; alpha is not
    // compared.
    auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
    };
    struct Probe {
        const char* name;
        Point at;
        Color expected;
    } probes[] = {
        {"red", {15, 15}, Color::red()},
        {"inner inside red", {35, 35}, Color::green()},
        {"inner clipped", {45, 45}, Color::white()},
        {"half blue over white", {70, 70}, {0.5, 0.5, 1, 1}},
        {"border", {51, 20}, Color::black()},
        {"inside border", {70, 20}, Color::white()},
        {"translated", {10, 85}, Color::black()},
        {"where it was", {10, 65}, Color::white()},
    };
    for (auto& p : probes)
        EXPECT_TRUE(near(painter->pixelAt(p.at), p.expected))
            << p.name << " " << painter->pixelAt(p.at).describe();

    const auto path = std::filesystem::path(::testing::TempDir()) / "ui-screenshot.png";
    // Written at scale 1; the test only requires an ok status and a file that is not empty.
    ASSERT_TRUE(Renderer::writePng(*window, path.string(), 1).ok());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// Each step starts a change of screens deep in the window's containers (a stack inside a tab
// bar, a presentation over both); the driver sees it under way until it ends on the clock.
TEST_F(UiTest, DriverSeesAChangeOfScreensUntilItEnds) {
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(first);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav, std::make_shared<ViewController>()});
    // The nav stack sits inside the first tab, so the push and present steps below happen two
    // containers deep.
    window->setRootViewController(tabs);
    Driver d;
    // Settles the setup's own changes first, so that each step starts from a still screen.
    d.settle();
    ASSERT_FALSE(d.isTransitioning());

    auto modal = std::make_shared<ViewController>();
    const struct {
        const char* name;
        std::function<void()> step;
        bool animated;
    } steps[] = {
        {"push", [&] { nav->pushViewController(second, true); }, true},
        {"pop", [&] { nav->popViewController(true); }, true},
        {"push at once", [&] { nav->pushViewController(second, false); }, false},
        {"present", [&] { first->presentViewController(modal, true); }, true},
        {"dismiss", [&] { modal->dismissViewController(true); }, true},
        {"tab switch", [&] { tabs->setSelectedIndex(1); }, false},
    };
    // Each step is checked three times: still under way right after settle when animated, still
    // under way 0.05 seconds before the duration ends, and finished once the full duration has
    // passed. Steps without animation are never seen under way.
    const double duration = ViewController::kTransitionDuration;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Steps run in order on the same controllers, so each one starts where the previous one
        // left the screen.
        s.step();
        d.settle();
        EXPECT_EQ(d.isTransitioning(), s.animated);
        d.advance(duration - 0.05);
        EXPECT_EQ(d.isTransitioning(), s.animated);
        d.advance(0.05);
        EXPECT_FALSE(d.isTransitioning());
    }
}
