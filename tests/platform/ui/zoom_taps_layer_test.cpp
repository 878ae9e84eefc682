// A single tap that waits for a double tap, zooming scroll views (and a pager of pages that
// do not scroll), and key-frame layer animations on the clock.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <cmath>

using namespace ui;

namespace {

class TapsTest : public UiTest {
protected:
    TapsTest() {
        view = View::create({0, 0, 200, 200});
        window->addSubview(view);
        single->addAction([this](GestureRecognizer&) { taps.push_back("single"); });
        twice->setNumberOfTapsRequired(2);
        twice->addAction([this](GestureRecognizer&) { taps.push_back("double"); });
    }
    std::shared_ptr<View> view;
    std::shared_ptr<TapGestureRecognizer> single = std::make_shared<TapGestureRecognizer>();
    std::shared_ptr<TapGestureRecognizer> twice = std::make_shared<TapGestureRecognizer>();
    test::Driver driver{window};
    std::vector<std::string> taps;
};

TEST_F(TapsTest, ASingleTapWaitsUntilTheDoubleTapHasFailed) {
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    driver.tapAt({50, 50});
    EXPECT_TRUE(taps.empty());
    driver.advance(0.34);
    EXPECT_TRUE(taps.empty());
    driver.advance(0.02);
    EXPECT_EQ(taps, std::vector<std::string>{"single"});

    taps.clear();
    driver.tapAt({50, 50});
    driver.tapAt({52, 50});
    driver.advance(1);
    EXPECT_EQ(taps, std::vector<std::string>{"double"});

    // Three taps: a double, then a single of its own.
    taps.clear();
    driver.tapAt({50, 50});
    driver.tapAt({50, 50});
    driver.tapAt({50, 50});
    driver.advance(1);
    EXPECT_EQ(taps, (std::vector<std::string>{"double", "single"}));
}

TEST_F(TapsTest, WithoutTheWaitOrTheOtherTouchedTheSingleTapIsAtOnce) {
    // Not waiting: the first tap wins the touch and the double tap never sees a second.
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);
    driver.tapAt({50, 50});
    EXPECT_EQ(taps, std::vector<std::string>{"single"});
    driver.tapAt({50, 50});
    driver.advance(1);
    EXPECT_EQ(taps, (std::vector<std::string>{"single", "single"}));

    // Waiting for a recognizer that the touch never reached holds nothing back.
    taps.clear();
    auto elsewhere = View::create({0, 300, 100, 100});
    window->addSubview(elsewhere);
    auto other = std::make_shared<TapGestureRecognizer>();
    other->setNumberOfTapsRequired(2);
    elsewhere->addGestureRecognizer(other);
    single->requireGestureRecognizerToFail(other);
    driver.tapAt({50, 50});
    EXPECT_EQ(taps, std::vector<std::string>{"single"});
}

// A page that zooms its picture view.
class ZoomingPage : public ScrollViewDelegate {
public:
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) override {
        zoomed.push_back(scrollView.zoomScale());
        return picture;
    }
    void scrollViewDidZoom(ScrollView& scrollView) override { didZoom.push_back(scrollView.zoomScale()); }
    std::shared_ptr<View> picture;
    std::vector<double> zoomed;
    std::vector<double> didZoom;
};

TEST_F(UiTest, ZoomingScalesTheZoomingViewWithinTheLimits) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
    scroll->setContentSize({320, 480});
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(4);
    auto page = std::make_shared<ZoomingPage>();
    page->picture = ImageView::create({0, 0, 320, 480});
    scroll->addSubview(page->picture);
    scroll->setDelegate(page);
    window->addSubview(scroll);

    // To a rectangle around a point: 1.9 times, the point in the middle where the content
    // allows; animated, it is there when the settle time has passed.
    scroll->zoomToRect({100 - 320 / 1.9 / 2, 200 - 480 / 1.9 / 2, 320 / 1.9, 480 / 1.9}, true);
    EXPECT_EQ(scroll->zoomScale(), 1);
    loop.advance(core::seconds(ScrollView::kSettleDuration));
    EXPECT_NEAR(scroll->zoomScale(), 1.9, 1e-9);
    EXPECT_NEAR(scroll->contentOffset().x, 100 * 1.9 - 160, 1e-6);
    EXPECT_NEAR(scroll->contentOffset().y, 200 * 1.9 - 240, 1e-6);
    EXPECT_NEAR(scroll->contentSize().width, 608, 1e-9);
    EXPECT_NEAR(page->picture->frame().width(), 608, 1e-9);
    EXPECT_NEAR(page->picture->frame().x(), 0, 1e-9);
    ASSERT_EQ(page->didZoom.size(), 1u);

    // Near a corner the offset stays within the content; beyond the limits the scale stops.
    scroll->zoomToRect({300, 460, 10, 10}, false);
    EXPECT_EQ(scroll->zoomScale(), 4);
    EXPECT_EQ(scroll->contentOffset(), (Point{320 * 4 - 320, 480 * 4 - 480}));
    scroll->setZoomScale(0.2);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(page->picture->frame(), (Rect{0, 0, 320, 480}));

    // The whole frame back: scale 1.
    scroll->setZoomScale(3);
    scroll->zoomToRect(scroll->frame(), false);
    EXPECT_EQ(scroll->zoomScale(), 1);

    // Without a zooming view nothing zooms.
    page->picture = nullptr;
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(UiTest, AFingerOnAPageThatDoesNotScrollTurnsThePager) {
    auto pager = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
    pager->setPagingEnabled(true);
    pager->setContentSize({960, 0});
    for (int i = 0; i < 3; ++i) {
        auto page = std::make_shared<ScrollView>(Rect{320.0 * i, 0, 320, 480});
        page->setContentSize({320, 480});
        pager->addSubview(page);
    }
    window->addSubview(pager);
    test::Driver driver(window);
    ASSERT_TRUE(driver.pan(pager, {-200, 0}));
    driver.advance(ScrollView::kSettleDuration);
    EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));
}

class StopRecorder : public AnimationDelegate {
public:
    void animationDidStop(const std::string& key, bool finished) override {
        stops.push_back(key + (finished ? " finished" : " stopped"));
    }
    std::vector<std::string> stops;
};

KeyframeAnimation keyframes(const char* keyPath, std::vector<double> values, std::vector<double> keyTimes) {
    KeyframeAnimation animation;
    animation.keyPath = keyPath;
    animation.values = std::move(values);
    animation.keyTimes = std::move(keyTimes);
    return animation;
}

AnimationGroup popInAndFade(double duration) {
    const auto opacity = keyframes(KeyframeAnimation::kOpacity, {0.2, 0.92, 0.92, 0.1}, {0, 0.08, 0.92, 1});
    const auto scale = keyframes(KeyframeAnimation::kScale, {1.2, 1, 1, 1.2}, {0, 0.085, 0.92, 1});
    AnimationGroup group;
    group.animations = {opacity, scale};
    group.duration = duration;
    return group;
}

TEST_F(UiTest, KeyframeAnimationsShowTheirValuesUntilTheirEnd) {
    auto view = View::create({0, 0, 100, 50});
    view->setAlpha(0);
    auto recorder = std::make_shared<StopRecorder>();
    auto group = popInAndFade(1.0);
    group.delegate = recorder;
    view->addAnimation(group, "group");
    const int inFlight = View::animationsInFlight();
    EXPECT_GE(inFlight, 1);

    EXPECT_NEAR(view->presentationAlpha(), 0.2, 1e-9);
    EXPECT_NEAR(view->presentationTransform().scaleX, 1.2, 1e-9);
    loop.advance(core::seconds(0.04));
    EXPECT_NEAR(view->presentationAlpha(), 0.56, 1e-9); // half-way from 0.2 to 0.92
    loop.advance(core::seconds(0.46));
    EXPECT_NEAR(view->presentationAlpha(), 0.92, 1e-9);
    EXPECT_NEAR(view->presentationTransform().scaleY, 1, 1e-9);
    EXPECT_EQ(view->alpha(), 0); // the view's own value stays
    EXPECT_TRUE(recorder->stops.empty());

    // At its end it is taken off: the view shows its own alpha again.
    loop.advance(core::seconds(0.5));
    EXPECT_FALSE(view->hasAnimation("group"));
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_EQ(recorder->stops, std::vector<std::string>{"group finished"});
    EXPECT_EQ(View::animationsInFlight(), inFlight - 1);

    // Kept with a forwards fill: the last values hold.
    auto kept = popInAndFade(1.0);
    kept.removedOnCompletion = false;
    kept.fillMode = FillMode::Forwards;
    view->addAnimation(kept, "kept");
    loop.advance(core::seconds(2));
    EXPECT_TRUE(view->hasAnimation("kept"));
    EXPECT_NEAR(view->presentationAlpha(), 0.1, 1e-9);
    EXPECT_NEAR(view->presentationTransform().scaleX, 1.2, 1e-9);

    // Taken off early: the delegate hears it did not finish.
    auto early = popInAndFade(1.0);
    early.delegate = recorder;
    view->addAnimation(early, "early");
    view->removeAnimationForKey("early");
    loop.advance(core::seconds(2));
    EXPECT_EQ(recorder->stops, (std::vector<std::string>{"group finished", "early stopped"}));
}

TEST_F(UiTest, TheRendererDrawsWhatTheAnimationShows) {
    auto box = View::create({0, 0, 10, 10});
    box->setBackgroundColor(Color::black());
    box->setAlpha(0);
    window->addSubview(box);
    const auto shade = [&] { return Renderer::snapshot(*window, 1.0)->toImage()->pixelAt(5, 5).r; };
    EXPECT_NEAR(shade(), 1.0, 0.01); // white: the box is invisible
    box->addAnimation(popInAndFade(1.0), "group");
    loop.advance(core::seconds(0.5));
    EXPECT_NEAR(shade(), 0.08, 0.01); // black at 0.92
}

} // namespace
