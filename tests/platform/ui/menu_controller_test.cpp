// The edit menu with a screen's own items: which show, what choosing one does, and which
// side of its target the menu takes.

#include "platform/ui/MenuController.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

// A first-responder view that decides which menu items can show. standard answers every built-in
// edit action at once, and only the custom action "mine" is accepted. copy and performAction
// record what the menu sent.
class Actor : public View, public EditActions {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(EditAction) const override { return standard; }
    bool canPerformAction(std::string_view action) const override { return action == "mine"; }
    void copy() override { performed.push_back("copy"); }
    void performAction(std::string_view action) override { performed.emplace_back(action); }

    bool standard = false;
    std::vector<std::string> performed;
};

// MenuController::shared() is one object for all tests, so the destructor clears its items and
// arrow to keep a test's settings from leaking into the next.
struct MenuControllerTest : UiTest {
    ~MenuControllerTest() override {
        menu.setMenuItems({});
        menu.setArrowDirection(MenuArrowDirection::Default);
    }
    // Makes the new view first responder and aims the menu at its bounds, given in its own
    // coordinates together with the view.
    std::shared_ptr<Actor> place(Rect frame) {
        auto actor = std::make_shared<Actor>(frame);
        window->addSubview(actor);
        actor->becomeFirstResponder();
        menu.setTargetRect(actor->bounds(), actor);
        return actor;
    }

    MenuController& menu = MenuController::shared();
    test::Driver driver{window};
};

TEST_F(MenuControllerTest, ShowsTheItemsTheResponderPerformsAndSendsTheChosenOne) {
    auto actor = place({20, 200, 100, 40});
    menu.setMenuItems({{"复制", "mine"}, {"转发", "theirs"}});
    menu.setMenuVisible(true);
    // "theirs" is dropped because the responder refuses it, so its title is not listed.
    EXPECT_EQ(menu.itemTitles(), std::vector<std::string>{"复制"});
    ASSERT_TRUE(driver.tap("MenuView/Button'复制'"));
    EXPECT_EQ(actor->performed, std::vector<std::string>{"mine"});
    // Choosing an item sends its action and then hides the menu.
    EXPECT_FALSE(menu.isMenuVisible());

    // The standard command comes first.
    actor->standard = true;
    menu.setMenuVisible(true);
    // With built-in actions allowed, the built-in copy title comes before the screen's own items.
    EXPECT_EQ(menu.itemTitles(), (std::vector<std::string>{MenuController::kCopyTitle, "复制"}));
    menu.setMenuVisible(false);

    // Nothing to offer: no menu.
    actor->standard = false;
    menu.setMenuItems({{"转发", "theirs"}});
    menu.setMenuVisible(true);
    // No item can be performed, so asking to show it leaves it hidden.
    EXPECT_FALSE(menu.isMenuVisible());
}

TEST_F(MenuControllerTest, TheArrowDecidesTheSide) {
    menu.setMenuItems({{"复制", "mine"}});
    struct Case {
        const char* name;
        Rect target;
        MenuArrowDirection arrow;
        bool above;
    };
    // "above" means the bar's bottom is at or over the target's top; "below" is the reverse. A
    // target at y 30 leaves no room above, so Default flips below.
    for (const Case& c :
         {Case{"default: above", {20, 200, 100, 40}, MenuArrowDirection::Default, true},
          Case{"default near the top: below", {20, 30, 100, 40}, MenuArrowDirection::Default, false},
          Case{"down: above", {20, 200, 100, 40}, MenuArrowDirection::Down, true},
          Case{"up: below", {20, 200, 100, 40}, MenuArrowDirection::Up, false}}) {
        auto actor = place(c.target);
        menu.setArrowDirection(c.arrow);
        menu.setMenuVisible(true);
        const Rect bar = menu.menuFrame();
        EXPECT_EQ(bar.maxY() <= c.target.minY(), c.above) << c.name;
        EXPECT_EQ(bar.minY() >= c.target.maxY(), !c.above) << c.name;
        menu.setMenuVisible(false);
        actor->removeFromSuperview();
    }
    // Down near the top stays above as far as the status bar lets it.
    place({20, 30, 100, 40});
    menu.setArrowDirection(MenuArrowDirection::Down);
    menu.setMenuVisible(true);
    // With Down the bar stays above the target but stops at the status bar's bottom instead of
    // crossing it.
    EXPECT_EQ(menu.menuFrame().minY(), Application::kStatusBarHeight);
}

} // namespace
