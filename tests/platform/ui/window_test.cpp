/*
 * Tests how a Window inserts and swaps its root view controller with appearance callbacks, how an
 * ImageView's animation frames follow the clock, and how a PageControl steps one page towards the
 * tapped side. FakeController logs each appearance call together with whether its root is in a
 * window at that moment, which shows whether the callbacks come before or after the swap.
 */
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ViewControllerHooks.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {
struct FakeController : ViewControllerHooks {
    std::shared_ptr<View> root = View::create();
    // Points at the test's own vector, which must outlive the controller.
    std::vector<std::string>* log;
    std::string name;
    FakeController(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    std::shared_ptr<View> view() override { return root; }
    void beginAppearanceTransition(bool appearing, bool) override {
        log->push_back(name + (appearing ? " will appear" : " will disappear") +
                       (root->superview() ? " (in window)" : ""));
    }
    void endAppearanceTransition() override {
        log->push_back(name + " did" + (root->superview() ? " (in window)" : ""));
    }
};
} // namespace

TEST_F(UiTest, WindowShowsItsRootBehindEverythingAndSwapsIt) {
    std::vector<std::string> log;
    auto overlay = View::create({0, 0, 10, 10});
    auto hidden = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto a = std::make_shared<FakeController>(&log, "a");
    hidden->setRootViewController(a);
    // Setting a root on a window that is not yet visible sends no appearance calls.
    EXPECT_TRUE(log.empty()) << "nothing appears on a window that is not visible";
    hidden->addSubview(overlay);
    hidden->makeKeyAndVisible();
    // The root is placed first among the subviews, behind the overlay that was added before it.
    EXPECT_EQ(hidden->subviews().front(), a->root);
    EXPECT_EQ(a->root->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(hidden->rootViewControllerHooks(), a);
    EXPECT_TRUE(hidden->isKeyWindow());
    EXPECT_FALSE(window->isKeyWindow());

    auto b = std::make_shared<FakeController>(&log, "b");
    hidden->setRootViewController(b);
    // a appears when the window becomes visible; on the swap, a leaves the window before its call
    // ends, then b appears.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a will appear", "a did (in window)", "a will disappear (in window)",
                                        "a did", "b will appear", "b did (in window)"}));
    EXPECT_EQ(hidden->subviews().back(), overlay);
    hidden->setFrame({0, 0, 375, 667});
    // The root follows later frame changes of the window.
    EXPECT_EQ(b->root->frame(), Rect(0, 0, 375, 667));
}

TEST_F(UiTest, ImageViewAnimationFramesFollowTheClock) {
    auto view = ImageView::create({0, 0, 10, 10});
    auto f1 = Image::create(1, 1), f2 = Image::create(1, 1), f3 = Image::create(1, 1);
    view->setImage(f3);
    view->setAnimationImages({f1, f2});
    view->setAnimationDuration(1.0);
    view->setAnimationRepeatCount(1);
    view->startAnimating();
    // Two frames over 1.0 second give each frame 0.5 seconds.
    EXPECT_EQ(view->displayedImage(), f1);
    loop.advance(core::seconds(0.5));
    EXPECT_EQ(view->displayedImage(), f2);
    loop.advance(core::seconds(0.5));
    EXPECT_FALSE(view->isAnimating()) << "one pass, then the still image";
    EXPECT_EQ(view->displayedImage(), f3);
}

TEST_F(UiTest, PageControlStepsTowardsTheTappedSide) {
    auto pages = PageControl::create({0, 0, 320, 37});
    pages->setNumberOfPages(5);
    pages->setCurrentPage(2);
    window->addSubview(pages);
    int changes = 0;
    pages->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    auto tapAt = [&](double x) {
        window->touchDown({x, 18});
        window->touchUp({x, 18});
    };
    // A tap right of the current dots moves forward one page, from 2 to 3; taps on the left move
    // back one page each.
    tapAt(300);
    EXPECT_EQ(pages->currentPage(), 3);
    tapAt(10);
    tapAt(10);
    EXPECT_EQ(pages->currentPage(), 1);
    // 9 is clamped to the last page, 4, and as a direct set it fires no action, so changes counts
    // only the three taps.
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 4);
    EXPECT_EQ(changes, 3);
}
