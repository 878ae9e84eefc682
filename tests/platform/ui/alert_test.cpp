/*
 * Tests AlertView and ActionSheet through the test Driver on the UiTest fixture's window. Each
 * test covers button numbering, delegate call order, hit testing or key routing while a panel
 * shows, or where sheets attach. Listener implements both delegate interfaces and records each
 * call as text like "clicked#7 1", so one comparison checks a whole sequence. Panels take a weakly
 * held delegate or a clicked-button handler, the window keeps a shown panel alive, and pressing a
 * button dismisses it.
 */
#include "platform/core/Log.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

// Writes every call into one log, with the panel's tag.
struct Listener : AlertViewDelegate, ActionSheetDelegate {
    // One log for all panels; an entry reads "what#tag", with " index" appended where the call has
    // one.
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView& a, int i) override { add("clicked", a.tag(), i); }
    void willPresentAlertView(AlertView& a) override { add("willPresent", a.tag()); }
    void alertViewWillDismissWithButtonIndex(AlertView& a, int i) override { add("willDismiss", a.tag(), i); }
    void alertViewDidDismissWithButtonIndex(AlertView& a, int i) override { add("didDismiss", a.tag(), i); }
    void actionSheetClickedButtonAtIndex(ActionSheet& s, int i) override { add("clicked", s.tag(), i); }
    // Sheets record only willPresent, clicked and didDismiss, with no willDismiss override, so
    // sheet logs hold three entries where alerts hold four.
    void willPresentActionSheet(ActionSheet& s) override {
        add("willPresent", s.tag());
        // As the sign-up sheet does: colour every button among the sheet's subviews.
        for (auto& sub : s.subviews()) {
            if (auto b = std::dynamic_pointer_cast<Button>(sub)) b->setTitleColor(Color::red());
        }
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet& s, int i) override {
        add("didDismiss", s.tag(), i);
    }

    void add(const std::string& what, int tag, int index = -1) {
        // The default index -1 leaves the number out, as for willPresent.
        calls.push_back(what + "#" + std::to_string(tag) + (index >= 0 ? " " + std::to_string(index) : ""));
    }
};

struct AlertTest : UiTest {
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    test::Driver driver{window};
};

} // namespace

TEST_F(AlertTest, DelegateGetsThePressedIndexThenTheDismissal) {
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        int press;
        std::string pressedTitle;
    } cases[] = {
        {"cancel first", "取消", {"确定"}, 1, "确定"},
        {"cancel pressed", "取消", {"确定"}, 0, "取消"},
        {"no cancel", std::nullopt, {"重新发送", "删除"}, 1, "删除"},
        {"three stacked", "取消", {"拍照", "相册"}, 2, "相册"},
    };
    for (auto& c : cases) {
        listener->calls.clear();
        auto alert = std::make_shared<AlertView>("删除好友？", "", listener, c.cancel, c.others);
        alert->setTag(7);
        alert->show();
        driver.settle();
        ASSERT_TRUE(driver.hasAlert()) << c.name;
        EXPECT_EQ(alert->buttonTitleAtIndex(c.press), c.pressedTitle) << c.name;
        // -1 marks that there is no cancel button.
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel ? 0 : -1);
        EXPECT_TRUE(driver.exists("AlertView/Label'删除好友？'")) << c.name;
        const std::string idx = std::to_string(c.press);
        // Drops the test's reference before the press; the press and the delegate calls still
        // working shows the window keeps a shown alert alive.
        alert.reset(); // the window keeps it while it shows
        EXPECT_TRUE(driver.pressAlertButton(c.press)) << c.name;
        // willPresent comes on show, then clicked, willDismiss and didDismiss, each carrying the
        // pressed index.
        EXPECT_EQ(listener->calls, (std::vector<std::string>{"willPresent#7", "clicked#7 " + idx,
                                                             "willDismiss#7 " + idx, "didDismiss#7 " + idx}))
            << c.name;
        EXPECT_FALSE(driver.hasAlert()) << c.name;
        // Neither the alert nor its label remains in the view tree after dismissal.
        EXPECT_FALSE(driver.exists("'删除好友？'")) << c.name;
    }
}

TEST_F(AlertTest, ButtonsAreTappedThroughHitTestingAndTheCallbackRuns) {
    std::vector<int> pressed;
    auto alert =
        std::make_shared<AlertView>("提示", "网络不可用", nullptr, "取消", std::vector<std::string>{"设置"});
    alert->setClickedButtonHandler([&](int i) { pressed.push_back(i); });
    alert->show();
    driver.settle();
    // A full-screen button inserted at index 0, under everything, so a tap at (5,5) reaches it
    // unless the shown alert takes the touch first.
    auto behind = Button::create(ButtonType::Custom, {0, 0, 320, 568});
    int behindTaps = 0;
    behind->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++behindTaps; });
    window->insertSubview(behind, 0);
    driver.tapAt({5, 5});
    EXPECT_EQ(behindTaps, 0) << "the dimmed window takes no touches while the alert shows";
    EXPECT_TRUE(driver.tap("AlertView/Button'设置'"));
    // "设置" gets index 1 because the cancel title holds 0; the handler is the only listener, as the
    // delegate is null.
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(AlertTest, KeysDoNotReachTheFieldBehindAShownAlert) {
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 30});
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Typing works before the alert, giving the baseline "ab".
    ASSERT_TRUE(driver.type("ab"));
    auto alert = std::make_shared<AlertView>("提示", "最多240个字", nullptr, "确定");
    alert->show();
    driver.settle();
    // Each input path reports failure while the alert shows, and the field keeps "ab".
    EXPECT_FALSE(driver.type("c"));
    EXPECT_FALSE(driver.deleteBackward());
    EXPECT_FALSE(driver.pressReturn());
    EXPECT_FALSE(driver.paste("xyz"));
    EXPECT_EQ(field->text(), "ab");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(driver.type("c")) << "once the alert is gone the field takes keys again";
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(AlertTest, DelegateIsHeldWeakly) {
    auto alert = std::make_shared<AlertView>("提示", "", listener, "好");
    alert->show();
    // Releases the fixture's listener. The alert holds no strong reference, so the press still
    // dismisses without reaching the released delegate.
    listener.reset();
    EXPECT_TRUE(driver.pressAlertButton(0)) << "a delegate that is gone is not called";
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(AlertTest, WithoutAKeyWindowNothingShows) {
    // The test expects show below to find no key window after this.
    Application::shared().reset();
    std::vector<std::string> lines;
    // setSink returns the previous sink, which is put back right after show so later logging is
    // unaffected.
    auto previous = core::Log::setSink([&](std::string_view l) { lines.emplace_back(l); });
    auto alert = std::make_shared<AlertView>("提示", "", listener, "好");
    alert->show();
    core::Log::setSink(previous);
    EXPECT_FALSE(alert->isVisible());
    // show writes exactly one log line and returns without presenting, so the delegate gets no
    // call, not even willPresent.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(listener->calls.empty());
}

TEST_F(AlertTest, ActionSheetPutsDestructiveFirstAndCancelLast) {
    auto host = View::create({0, 0, 320, 568});
    window->addSubview(host);
    // No title, the delegate, the cancel title, the destructive title, then the other titles.
    auto sheet = std::make_shared<ActionSheet>(std::nullopt, listener, "取消", "我是学生",
                                               std::vector<std::string>{"我是家长", "我是教师"});
    sheet->setTag(10);
    sheet->showInView(*host);
    driver.settle();
    // Display order puts destructive first and cancel last, and indices follow it: 0 for
    // destructive, 3 for cancel.
    EXPECT_EQ(driver.alertButtonTitles(),
              (std::vector<std::string>{"我是学生", "我是家长", "我是教师", "取消"}));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->superview(), window.get()) << "shown over the window, not inside the view";
    for (auto& b : sheet->buttons())
        EXPECT_EQ(b->currentTitleColor(), Color::red()) << "coloured before it showed";
    // The cancel button stands below the others.
    EXPECT_GT(sheet->buttons()[3]->frame().y(), sheet->buttons()[2]->frame().maxY());
    // The whole sheet fits within the 568-point window height.
    EXPECT_LE(sheet->frame().maxY(), 568);

    EXPECT_TRUE(driver.tap("ActionSheet/Button'我是家长'"));
    EXPECT_EQ(listener->calls,
              (std::vector<std::string>{"willPresent#10", "clicked#10 1", "didDismiss#10 1"}));
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(AlertTest, SheetMadeWithCancelOnlyNumbersAddedButtonsAfterIt) {
    auto sheet = std::make_shared<ActionSheet>(std::nullopt, nullptr, "取消");
    // With only a cancel title, cancel holds 0 and addButtonWithTitle returns the next free index
    // for each added button.
    EXPECT_EQ(sheet->addButtonWithTitle("保存图片"), 1);
    EXPECT_EQ(sheet->addButtonWithTitle("转发"), 2);
    std::vector<int> pressed;
    sheet->setClickedButtonHandler([&](int i) { pressed.push_back(i); });
    sheet->showInView(*window);
    EXPECT_TRUE(driver.pressAlertButton(0));
    EXPECT_EQ(pressed, std::vector<int>{0}) << "the cancel button reports its index too";
    // The first press dismissed the sheet, so no panel is left to press.
    EXPECT_FALSE(driver.pressAlertButton(0)) << "gone after the press";
}

TEST_F(AlertTest, ASheetFromATabBarCoversTheWindowAlsoWhileAPushedScreenHidesTheBar) {
    auto pushed = std::make_shared<ViewController>();
    // Pushing this controller hides the tab bar, which is asserted before the sheet shows.
    pushed->setHidesBottomBarWhenPushed(true);
    auto stack = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({stack});
    window->setRootViewController(tabs);
    stack->pushViewController(pushed, false);
    driver.settle();
    ASSERT_TRUE(tabs->tabBar()->isHidden());

    auto sheet = std::make_shared<ActionSheet>(std::nullopt, listener, "取消", "学生的个人信息",
                                               std::vector<std::string>{"学生的教师信息"});
    // Shown from a hidden bar, the sheet still goes onto the window, where it can be seen and
    // tapped.
    sheet->showFromTabBar(*tabs->tabBar());
    EXPECT_EQ(sheet->superview(), window.get());
    ASSERT_TRUE(driver.tap("'学生的教师信息'"));
    // No tag was set, so entries carry tag 0.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"willPresent#0", "clicked#0 1", "didDismiss#0 1"}));
    window->setRootViewController(nullptr);
}
