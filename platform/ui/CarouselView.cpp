/*
 * Shows a row of pictures inside a paging scroll view, one page per address, or one placeholder
 * page when there are none. The page dots sit over the bottom edge. The scroll view reports back
 * through Relay, which updates the dots and stops the timer while the user drags. updateTimer
 * keeps at most one repeating timer on the current run loop; each tick moves one page on and wraps
 * from the last page to the first. A tap on the scroll view tells the weakly held delegate which
 * picture is showing.
 */
#include "platform/ui/CarouselView.h"

#include "platform/core/Timer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace ui {

// The scroll view's delegate: the carousel itself cannot be handed out as a shared pointer
// while it is being made, so a small relay owned by it passes the calls on.
class CarouselView::Relay : public ScrollViewDelegate {
public:
    // Relay holds a plain reference, which is fine because the carousel owns it through m_relay
    // and outlives it.
    explicit Relay(CarouselView& owner) : m_owner(owner) {}
    void scrollViewDidScroll(ScrollView&) override { m_owner.pageChanged(); }
    void scrollViewWillBeginDragging(ScrollView&) override {
        // A drag stops the timer, and its end restarts it, through updateTimer.
        m_owner.m_dragging = true;
        m_owner.updateTimer();
    }
    void scrollViewDidEndDragging(ScrollView&, bool) override {
        m_owner.m_dragging = false;
        m_owner.updateTimer();
    }

private:
    CarouselView& m_owner;
};

CarouselView::CarouselView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    m_relay = std::make_shared<Relay>(*this);
    m_scrollView = std::make_shared<ScrollView>(bounds());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setScrollsToTop(false);
    m_scrollView->setDelegate(m_relay);
    auto tap = std::make_shared<TapGestureRecognizer>();
    // The recognizer captures raw this; it belongs to the scroll view, which is the carousel's own
    // subview.
    tap->addAction([this](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) tapped();
    });
    m_scrollView->addGestureRecognizer(tap);
    addSubview(m_scrollView);

    m_pageControl = std::make_shared<PageControl>();
    // The dots take no touches, so taps over them reach the scroll view's recognizer.
    m_pageControl->setUserInteractionEnabled(false);
    m_pageControl->setHidesForSinglePage(true);
    addSubview(m_pageControl);
    rebuildPages();
}

CarouselView::~CarouselView() {
    // The timer's callback captures raw this, so it is invalidated before the carousel goes away.
    if (m_timer) m_timer->invalidate();
}

void CarouselView::setPlaceholderImage(std::shared_ptr<graphics::Image> image) {
    m_placeholder = std::move(image);
    rebuildPages();
}

void CarouselView::setImageContentMode(ContentMode mode) {
    m_imageContentMode = mode;
    for (auto& page : m_pages)
        page->setContentMode(mode);
}

// The order matters. Pages are rebuilt to one per address and the view scrolls back to the first.
// The dots are reset, and only then is each page handed to the loader. The index i is safe because
// there are exactly m_urls.size() pages when the list is not empty.
void CarouselView::setImageURLs(std::vector<std::string> urls) {
    m_urls = std::move(urls);
    rebuildPages();
    m_scrollView->setContentOffset({0, 0});
    m_pageControl->setNumberOfPages(numberOfItems());
    m_pageControl->setCurrentPage(0);
    if (m_loader)
        for (std::size_t i = 0; i < m_urls.size(); ++i)
            m_loader(m_pages[i], m_urls[i]);
    updateTimer();
}

void CarouselView::rebuildPages() {
    for (auto& page : m_pages)
        page->removeFromSuperview();
    m_pages.clear();
    // Without pictures one page shows the placeholder.
    const std::size_t count = std::max<std::size_t>(1, m_urls.size());
    for (std::size_t i = 0; i < count; ++i) {
        auto page = std::make_shared<ImageView>();
        page->setContentMode(m_imageContentMode);
        page->setClipsToBounds(true);
        page->setImage(m_placeholder);
        m_scrollView->addSubview(page);
        m_pages.push_back(page);
    }
    setNeedsLayout();
}

void CarouselView::layoutSubviews() {
    const Rect b = bounds();
    m_scrollView->setFrame(b);
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setFrame({b.width() * static_cast<double>(i), 0, b.width(), b.height()});
    m_scrollView->setContentSize({b.width() * static_cast<double>(m_pages.size()), b.height()});
    m_pageControl->setFrame({0, b.height() - kPageControlHeight, b.width(), kPageControlHeight});
}

int CarouselView::currentIndex() const {
    const double width = bounds().width();
    if (width <= 0 || m_urls.empty()) return 0;
    // Example: width 320 and offset 500 give 1.5625, which rounds to page 2. The result is clamped
    // to the real pictures.
    const int index = static_cast<int>(std::lround(m_scrollView->contentOffset().x / width));
    return std::clamp(index, 0, numberOfItems() - 1);
}

void CarouselView::scrollToIndex(int index, bool animated) {
    if (index < 0 || index >= numberOfItems()) return;
    // Layout runs first so that the bounds width and content size are current before the offset is
    // computed.
    layoutIfNeeded();
    m_scrollView->setContentOffset({bounds().width() * index, 0}, animated);
    // Without animation the dots are updated here at once.
    if (!animated) pageChanged();
}

std::shared_ptr<ImageView> CarouselView::imageViewAtIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_pages.size()) return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

void CarouselView::setAutoScrollTimeInterval(double seconds) {
    // The negated test also rejects NaN.
    if (!(seconds > 0)) return;
    m_interval = seconds;
    // Dropping the old timer keeps updateTimer from returning early at the old interval.
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    updateTimer();
}

void CarouselView::setAutoScroll(bool on) {
    m_autoScroll = on;
    updateTimer();
}

bool CarouselView::isAutoScrolling() const {
    return m_timer && m_timer->isValid();
}

// One timer while the pages should move; none while a finger holds them.
void CarouselView::updateTimer() {
    // Example: auto-scroll on with one picture means no timer; with three pictures, one timer
    // unless a drag is in progress.
    const bool wanted = m_autoScroll && !m_dragging && numberOfItems() > 1;
    if (wanted && isAutoScrolling()) return;
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    // Without a current run loop, no timer is scheduled.
    if (!wanted || !core::RunLoop::currentOrNull()) return;
    m_timer = core::Timer::scheduled(core::seconds(m_interval), true, weak_from_this(),
                                     [this](core::Timer&) { tick(); });
}

void CarouselView::tick() {
    if (numberOfItems() < 2) return;
    // Example: with 3 pictures on index 2, the next index is 0.
    scrollToIndex((currentIndex() + 1) % numberOfItems(), true);
}

void CarouselView::pageChanged() {
    m_pageControl->setCurrentPage(currentIndex());
}

void CarouselView::tapped() {
    // The placeholder page alone is never reported as selected.
    if (m_urls.empty()) return;
    if (auto delegate = m_delegate.lock()) delegate->carouselViewDidSelectItemAtIndex(*this, currentIndex());
}

void CarouselView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // Gives "item=0/0" with no pictures; otherwise a 1-based position, for example "item=2/3".
    out.push_back("item=" + std::to_string(m_urls.empty() ? 0 : currentIndex() + 1) + "/" +
                  std::to_string(numberOfItems()));
    if (isAutoScrolling()) out.push_back("autoscroll");
}

} // namespace ui
