/*
 * Tests a paging picture carousel, 320 by 95, placed in the fixture's window. Its image loader
 * records each URL and sets a picture at once, and its delegate records tapped indices. A test
 * driver settles layout, advances time, and sends taps and pans. The tests cover the placeholder,
 * one load per URL, page frames, the page control following the current page, timed paging that
 * wraps around, the single-picture case, and taps and swipes.
 */
#include "platform/graphics/Image.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

class Taps : public CarouselViewDelegate {
public:
    void carouselViewDidSelectItemAtIndex(CarouselView&, int index) override { taps.push_back(index); }
    std::vector<int> taps;
};

struct CarouselTest : UiTest {
    CarouselTest() {
        carousel = std::make_shared<CarouselView>(Rect{0, 0, 320, 95});
        carousel->setPlaceholderImage(placeholder);
        // The loader sets the image synchronously, so pictures are in place as soon as
        // setImageURLs returns.
        carousel->setImageLoader([this](const std::shared_ptr<ImageView>& view, const std::string& url) {
            loads.push_back(url);
            view->setImage(graphics::Image::create(8, 8, 1.0, Color::rgb(0, 0, 200)));
        });
        carousel->setDelegate(taps);
        window->addSubview(carousel);
        // Settles once, so each test starts with the carousel laid out.
        driver.settle();
    }

    void advance(double seconds) { driver.advance(seconds); }

    std::shared_ptr<graphics::Image> placeholder =
        graphics::Image::create(8, 8, 1.0, Color::rgb(200, 200, 200));
    std::shared_ptr<CarouselView> carousel;
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();
    std::vector<std::string> loads;
    test::Driver driver{window};
};

} // namespace

TEST_F(CarouselTest, ShowsThePlaceholderUntilItsPicturesComeAndLoadsEachOnce) {
    EXPECT_EQ(carousel->imageViewAtIndex(0)->image(), placeholder);
    EXPECT_FALSE(carousel->isAutoScrolling());

    carousel->setImageURLs({"a.png", "b.png", "c.png"});
    // Inside setImageURLs each URL is loaded once, in order.
    EXPECT_EQ(loads, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(carousel->imageViewAtIndex(i)->image(), placeholder) << i;
    driver.settle();
    // Pages sit side by side, so page 2 starts at 2 × 320 = 640.
    EXPECT_EQ(carousel->imageViewAtIndex(2)->frame(), (Rect{640, 0, 320, 95}));
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 3);
    // An index past the last page gives no view.
    EXPECT_FALSE(carousel->imageViewAtIndex(3));
}

TEST_F(CarouselTest, MovesOnePageEachIntervalAndComesBackToTheFirst) {
    carousel->setImageURLs({"a.png", "b.png", "c.png"});
    carousel->setAutoScrollTimeInterval(4);
    ASSERT_TRUE(carousel->isAutoScrolling());

    std::vector<int> pages;
    for (int step = 0; step < 4; ++step) {
        // Each step waits one interval plus the scroll's settle time, so one page turn has fully
        // finished.
        advance(4.0 + ScrollView::kSettleDuration);
        pages.push_back(carousel->currentIndex());
        EXPECT_EQ(carousel->pageControl()->currentPage(), carousel->currentIndex());
    }
    // After page 2 the carousel wraps back to page 0.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 1}));

    carousel->setAutoScroll(false);
    advance(20);
    EXPECT_EQ(carousel->currentIndex(), 1) << "still while automatic scrolling is off";
    carousel->setAutoScroll(true);
    // Once it is turned back on, the next turn comes one interval later and moves from page 1 to
    // page 2.
    advance(4.0 + ScrollView::kSettleDuration);
    EXPECT_EQ(carousel->currentIndex(), 2);
}

TEST_F(CarouselTest, OnePictureStaysAndShowsNoDots) {
    carousel->setImageURLs({"a.png"});
    EXPECT_FALSE(carousel->isAutoScrolling());
    advance(10);
    EXPECT_EQ(carousel->currentIndex(), 0);
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 1);
    EXPECT_TRUE(carousel->pageControl()->hidesForSinglePage()) << "no dots for one picture";
}

TEST_F(CarouselTest, ATapNamesThePictureShownAndASwipeMovesOn) {
    // The tap is taken, but while only the placeholder shows, the delegate is not called.
    EXPECT_TRUE(driver.tap(carousel));
    EXPECT_TRUE(taps->taps.empty()) << "the placeholder is no picture";

    carousel->setImageURLs({"a.png", "b.png", "c.png"});
    driver.settle();
    // A pan of 200 to the left, followed by the settle time, lands on page 1.
    ASSERT_TRUE(driver.pan(carousel, {-200, 0}));
    advance(ScrollView::kSettleDuration);
    EXPECT_EQ(carousel->currentIndex(), 1);
    EXPECT_EQ(carousel->pageControl()->currentPage(), 1);
    // The tap reports the index of the page now shown.
    EXPECT_TRUE(driver.tap(carousel));
    EXPECT_EQ(taps->taps, std::vector<int>{1});
}
