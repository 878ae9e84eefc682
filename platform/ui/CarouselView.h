#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

class CarouselView;
class ImageView;
class PageControl;
class ScrollView;

// What a carousel tells its owner.
class CarouselViewDelegate {
public:
    virtual ~CarouselViewDelegate() = default;
    // A tap on the picture at index.
    virtual void carouselViewDidSelectItemAtIndex(CarouselView& /*carousel*/, int /*index*/) {}
};

// A row of pictures one page wide, with page dots over its foot. The user swipes between
// them; with automatic scrolling on and two pictures or more it moves one page on every
// interval on the run loop's clock, from the last back to the first. Until its pictures are
// set (or while one is loading) a page shows the placeholder.
//
// The carousel knows no network: the owner gives it a loader that puts the picture of an
// address into an image view (which already shows the placeholder).
class CarouselView : public View {
public:
    static constexpr double kDefaultAutoScrollInterval = 2.0;
    static constexpr double kPageControlHeight = 20;

    explicit CarouselView(const Rect& frame = {});
    ~CarouselView() override;

    using ImageLoader = std::function<void(const std::shared_ptr<ImageView>& view, const std::string& url)>;
    void setImageLoader(ImageLoader loader) { m_loader = std::move(loader); }
    const std::shared_ptr<graphics::Image>& placeholderImage() const { return m_placeholder; }
    void setPlaceholderImage(std::shared_ptr<graphics::Image> image);
    ContentMode imageContentMode() const { return m_imageContentMode; }
    void setImageContentMode(ContentMode mode);

    // The pictures' addresses, in order; each is loaded once when set.
    const std::vector<std::string>& imageURLs() const { return m_urls; }
    void setImageURLs(std::vector<std::string> urls);
    int numberOfItems() const { return static_cast<int>(m_urls.size()); }
    int currentIndex() const;
    void scrollToIndex(int index, bool animated);
    // The image view of the page at index (the placeholder page's at 0 when there are no
    // pictures); null outside.
    std::shared_ptr<ImageView> imageViewAtIndex(int index) const;

    double autoScrollTimeInterval() const { return m_interval; }
    // Seconds; a value that is not above zero is ignored.
    void setAutoScrollTimeInterval(double seconds);
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    // Whether the pages move on their own now (on, and two pictures or more).
    bool isAutoScrolling() const;

    const std::shared_ptr<PageControl>& pageControl() const { return m_pageControl; }

    // Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<CarouselViewDelegate>(delegate);
    }

    void layoutSubviews() override;
    std::string className() const override { return "CarouselView"; }
    void describeState(std::vector<std::string>& out) const override;

private:
    class Relay;
    friend class Relay;

    void rebuildPages();
    void updateTimer();
    void tick();
    void pageChanged();
    void tapped();

    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<PageControl> m_pageControl;
    std::vector<std::shared_ptr<ImageView>> m_pages;
    std::shared_ptr<Relay> m_relay;
    std::weak_ptr<CarouselViewDelegate> m_delegate;
    ImageLoader m_loader;
    std::shared_ptr<graphics::Image> m_placeholder;
    ContentMode m_imageContentMode = ContentMode::ScaleAspectFill;
    std::vector<std::string> m_urls;
    double m_interval = kDefaultAutoScrollInterval;
    bool m_autoScroll = true;
    bool m_dragging = false;
    std::shared_ptr<core::Timer> m_timer;
};

} // namespace ui
