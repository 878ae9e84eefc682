/*
 * Tests the view tree: hit testing, frame and bounds geometry under transforms, moving views
 * between superviews with their hooks, and deferred layout. The Tree fixture nests a window, then
 * back, then front, and each test builds its own trees so that no state carries over. Hit tests go
 * from the window down, with later and frontmost subviews tried first.
 */
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A window with a back view and a front view lying over its left half.
struct Tree {
    // The window is 320 by 568. back covers 0–200 on both axes, and front covers x 0–100 inside
    // it.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<View> back = View::create({0, 0, 200, 200});
    std::shared_ptr<View> front = View::create({0, 0, 100, 200});
    Tree() {
        window->addSubview(back);
        back->addSubview(front);
    }
};

} // namespace

// The point (50,50) lies in both front and back. When front is skipped, the hit falls to back, and
// an alpha below 0.01 counts as invisible.
TEST(ViewHitTest, SkipsHiddenTransparentAndNonInteractiveViews) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool frontHit;
    } cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha 0", [](View& v) { v.setAlpha(0); }, false},
        {"alpha 0.009", [](View& v) { v.setAlpha(0.009); }, false},
        {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (auto& c : cases) {
        Tree t;
        c.change(*t.front);
        auto hit = t.window->hitTest({50, 50});
        EXPECT_EQ(hit.get(), c.frontHit ? t.front.get() : t.back.get()) << c.name;
    }
}

TEST(ViewHitTest, ParentStateHidesItsSubtreeAndOutsidePointsMiss) {
    Tree t;
    t.back->setUserInteractionEnabled(false);
    // A non-interactive parent hides its whole subtree, so the window itself takes the hit.
    EXPECT_EQ(t.window->hitTest({50, 50}).get(), t.window.get());

    Tree u;
    auto child = View::create({150, 150, 100, 100}); // sticks out of back
    u.back->addSubview(child);
    EXPECT_EQ(u.window->hitTest({160, 160}).get(), child.get());
    // (220,220) is inside child but outside back's 200-point bounds, so child is never reached.
    EXPECT_EQ(u.window->hitTest({220, 220}).get(), u.window.get()) << "outside the parent's bounds";
    // x 400 lies outside the 320-wide window, so nothing is hit.
    EXPECT_EQ(u.window->hitTest({400, 10}), nullptr);
}

TEST(ViewHitTest, FrontmostSiblingWinsAndOrderCanChange) {
    Tree t;
    auto other = View::create({50, 0, 100, 100});
    t.back->addSubview(other);
    // other was added after front, so it lies above it, and (60,10) is inside both.
    EXPECT_EQ(t.window->hitTest({60, 10}).get(), other.get());
    t.back->bringSubviewToFront(t.front.get());
    EXPECT_EQ(t.window->hitTest({60, 10}).get(), t.front.get());
    t.back->sendSubviewToBack(t.front.get());
    EXPECT_EQ(t.window->hitTest({60, 10}).get(), other.get());
}

TEST(ViewGeometry, TransformMovesFrameHitTestingAndConversion) {
    Tree t;
    auto child = View::create({10, 10, 20, 20});
    t.front->addSubview(child);
    t.back->setTransform(Transform::translation(0, 130));
    t.back->setFrame(t.back->frame()); // setting the frame back keeps the transform's offset
    EXPECT_EQ(t.back->frame(), Rect(0, 130, 200, 200));
    // child's origin (10,10) plus back's 130 offset gives (10,140).
    EXPECT_EQ(child->convertPoint({0, 0}, nullptr), (Point{10, 140}));
    // (15,145) minus (10,140) gives (5,5).
    EXPECT_EQ(child->convertPointFrom({15, 145}, nullptr), (Point{5, 5}));
    EXPECT_EQ(t.window->hitTest({15, 145}).get(), child.get());
    // back has moved down 130, so (15,15) is now only over the window.
    EXPECT_EQ(t.window->hitTest({15, 15}).get(), t.window.get());

    t.back->setTransform(Transform::scale(2, 2));
    // The scale is about back's centre (100,100), so the 200-point square becomes -100 to 300,
    // while bounds stay unchanged.
    EXPECT_EQ(t.back->frame(), Rect(-100, -100, 400, 400));
    EXPECT_EQ(t.back->bounds(), Rect(0, 0, 200, 200));
    // front's (100,100) is back's centre, which the scale leaves in place.
    EXPECT_EQ(t.front->convertPoint({100, 100}, t.window.get()), (Point{100, 100}));
}

TEST(ViewGeometry, BoundsOriginShiftsSubviewsAndAutoresizingFollowsTheSuperview) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto parent = View::create({0, 0, 100, 100});
    auto child = View::create({10, 50, 80, 40});
    child->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    window->addSubview(parent);
    parent->addSubview(child);
    // A bounds origin of y 30 shifts subviews up by 30: child's y of 50 in parent becomes 20 in
    // the window.
    parent->setBounds({0, 30, 100, 100});
    EXPECT_EQ(child->convertPoint({0, 0}, parent.get()), (Point{10, 50}));
    EXPECT_EQ(child->convertPoint({0, 0}, nullptr), (Point{10, 20}));
    parent->setFrame({0, 0, 200, 150});
    // The parent grows by 100 wide and 50 tall. Flexible width takes the 100 (80 to 180), and the
    // flexible top margin takes the 50 (y 50 to 100).
    EXPECT_EQ(child->frame(), Rect(10, 100, 180, 40));
}

TEST(ViewHierarchy, MovesBetweenSuperviewsWithHooksAndWindow) {
    struct Probe : View {
        std::vector<std::string> log;
        void willMoveToSuperview(View* s) override { log.push_back(s ? "willMove" : "willMove(null)"); }
        void didMoveToSuperview() override { log.push_back("didMove"); }
        void willMoveToWindow(Window* w) override { log.push_back(w ? "willWindow" : "willWindow(null)"); }
        void didMoveToWindow() override { log.push_back("didWindow"); }
    };
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto a = View::create(), b = View::create();
    a->setTag(1);
    b->setTag(2);
    window->addSubview(a);
    auto probe = std::make_shared<Probe>();
    probe->setTag(7);
    b->addSubview(probe);
    EXPECT_EQ(probe->window(), nullptr);
    // Adding probe to a takes it out of b, with no separate remove call.
    a->addSubview(probe);
    EXPECT_EQ(probe->superview(), a.get());
    EXPECT_TRUE(b->subviews().empty());
    EXPECT_EQ(probe->window(), window.get());
    EXPECT_EQ(window->viewWithTag(7), probe.get());
    EXPECT_EQ(window->viewWithTag(2), nullptr);
    probe->removeFromSuperview();
    EXPECT_EQ(probe->window(), nullptr);
    // The first add has no window hooks because b is outside the window. The move into a wraps the
    // superview hooks in window hooks, and removal reverses this with null arguments.
    EXPECT_EQ(probe->log, (std::vector<std::string>{"willMove", "didMove", "willWindow", "willMove",
                                                    "didMove", "didWindow", "willWindow(null)",
                                                    "willMove(null)", "didMove", "didWindow"}));
    // A view cannot become its own ancestor.
    a->addSubview(window);
    // a is already inside window, so the add is refused and the tree stays as it was.
    EXPECT_EQ(window->superview(), nullptr);
}

TEST(ViewLayout, LayoutRunsOnceOnTheNextPassAfterAChange) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto v = std::make_shared<Counting>();
    v->layoutIfNeeded();
    v->layoutIfNeeded();
    // A new view needs one layout, and the second call finds nothing to do.
    EXPECT_EQ(v->layouts, 1);
    v->setFrame({0, 0, 50, 50});
    v->setFrame({0, 0, 60, 60});
    // Size changes mark the view for layout, and several of them still lead to one pass.
    v->setFrame({10, 10, 60, 60}); // moving alone does not lay out again
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
}
