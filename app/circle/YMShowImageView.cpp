/*
 * Builds a full-screen picture pager and runs its zoom and close gestures. initWithFrame makes the
 * viewer invisible, adds one zoomable page per picture to a paging scroll view, scrolls to the
 * clicked picture and attaches the tap recognizers. show then adds it to a view, fades it in and
 * stores the owner's close callback, which a single tap runs through disappear. The viewer is the
 * delegate of the pager and of every page. m_page records the visible page: the double-tap zoom
 * uses it, and it is updated each time a swipe settles.
 */
#include "circle/YMShowImageView.h"

#include "circle/CirclePictures.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

#include <cmath>

namespace school {

namespace {

// Takes the picture from whichever alternative the variant holds: an empty image view gives null,
// and a name is looked up through CirclePictures::named.
std::shared_ptr<graphics::Image> viewerPictureOf(const YMShowImageView::Picture& item) {
    if (const auto* image = std::get_if<std::shared_ptr<graphics::Image>>(&item)) return *image;
    if (const auto* view = std::get_if<std::shared_ptr<ui::ImageView>>(&item))
        return *view ? (*view)->image() : nullptr;
    return CirclePictures::named(std::get<std::string>(item));
}

} // namespace

std::shared_ptr<YMShowImageView> YMShowImageView::initWithFrame(const ui::Rect& frame, int clickTag,
                                                                std::vector<Picture> appendArray) {
    auto viewer = std::make_shared<YMShowImageView>(Made{}, frame);
    // Starts fully transparent; show animates alpha to 1.
    viewer->setAlpha(0);
    viewer->configScrollViewWith(clickTag, appendArray);

    std::weak_ptr<YMShowImageView> weak = viewer;
    auto single = std::make_shared<ui::TapGestureRecognizer>();
    // The handlers capture only a weak pointer, so the recognizers hold no strong reference back
    // to the viewer.
    single->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->disappear();
    });
    auto twice = std::make_shared<ui::TapGestureRecognizer>();
    twice->setNumberOfTapsRequired(2);
    twice->addTarget(weak, [weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->changeBig(g);
    });
    // The single tap fires only once the double tap has failed, so a double tap never also closes
    // the viewer.
    single->requireGestureRecognizerToFail(twice);
    viewer->addGestureRecognizer(single);
    viewer->addGestureRecognizer(twice);
    return viewer;
}

YMShowImageView::YMShowImageView(Made, const ui::Rect& frame) : ui::View(frame), m_selfFrame(frame) {}

void YMShowImageView::configScrollViewWith(int clickTag, const std::vector<Picture>& appendArray) {
    const double W = m_selfFrame.width(), H = m_selfFrame.height();
    // shared() needs the object to be owned by a shared_ptr already, which is why this runs from
    // initWithFrame after make_shared and not from the constructor.
    const auto self = std::static_pointer_cast<YMShowImageView>(shared());
    m_scrollView = std::make_shared<ui::ScrollView>(m_selfFrame);
    m_scrollView->setBackgroundColor(ui::Color::white());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setDelegate(self);
    // The content width is one frame width per picture: 3 pictures in a 320-wide viewer give 960.
    m_scrollView->setContentSize({W * static_cast<double>(appendArray.size()), 0});
    addSubview(m_scrollView);

    for (std::size_t i = 0; i < appendArray.size(); ++i) {
        auto page = std::make_shared<ui::ScrollView>(ui::Rect{W * static_cast<double>(i), 0, W, H});
        page->setBackgroundColor(ui::Color::black());
        page->setContentSize({W, H});
        page->setDelegate(self);
        page->setMinimumZoomScale(1.0);
        page->setMaximumZoomScale(kMaximumZoom);
        page->setTag(kPageTag + static_cast<int>(i));
        auto picture = ui::ImageView::create(bounds());
        picture->setTag(kImageTag + static_cast<int>(i));
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setImage(viewerPictureOf(appendArray[i]));
        page->addSubview(picture);
        m_scrollView->addSubview(page);
    }
    // The offset comes from the click tag: 9999 gives offset 0, and 10001 gives 2 × W, which is
    // the third page.
    m_scrollView->setContentOffset({static_cast<double>(clickTag - kFirstTag) * W, 0}, true);
    // m_page is not checked against the picture count. A tag outside the range names a page that
    // does not exist, and changeBig then finds no page and only flips its flag.
    m_page = clickTag - kFirstTag;
}

void YMShowImageView::show(const std::shared_ptr<ui::View>& bgView, std::function<void()> didFinish) {
    // With no background view nothing happens, and didFinish is not kept.
    if (!bgView) return;
    bgView->addSubview(shared());
    removeImg = std::move(didFinish);
    std::weak_ptr<View> weak = shared();
    ui::View::animate(kFadeInSeconds, [weak] {
        if (auto self = weak.lock()) self->setAlpha(1);
    });
}

void YMShowImageView::disappear() {
    // Before show has stored a callback, a single tap does nothing.
    if (removeImg) removeImg();
}

ui::Rect YMShowImageView::zoomRectForScale(double scale, ui::Point center,
                                           const ui::ScrollView& scrollView) const {
    // At scale 1.9, a 320×480 page gives a rect of about 168×253, centred on the tap point.
    const double width = scrollView.frame().width() / scale, height = scrollView.frame().height() / scale;
    return {center.x - width / 2, center.y - height / 2, width, height};
}

// The flag is the viewer's, not a page's: after a swipe away from a zoomed page the first
// double tap zooms out.
void YMShowImageView::changeBig(ui::GestureRecognizer& tap) {
    // The tap point is taken in the coordinates of the view the recognizer sits on, which is the
    // viewer.
    auto page = std::dynamic_pointer_cast<ui::ScrollView>(m_scrollView->viewWithTagShared(kPageTag + m_page));
    if (page) {
        const ui::Rect target = zoomRectForScale(kDoubleTapScale, tap.locationInView(tap.view()), *page);
        // While the flag is true the page zooms into the rect around the tap; while it is false it
        // zooms to the page's own frame.
        page->zoomToRect(m_doubleClick ? target : page->frame(), true);
    }
    // The flag flips even when no page was found.
    m_doubleClick = !m_doubleClick;
}

std::shared_ptr<ui::View> YMShowImageView::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    // A page tagged 100 + i looks for the image tagged 1000 + i. If the search returns the scroll
    // view itself because its own tag matches, nothing is zoomed; this keeps the outer pager from
    // zooming.
    auto view = scrollView.viewWithTagShared(scrollView.tag() + (kImageTag - kPageTag));
    return view.get() == &scrollView ? nullptr : view;
}

void YMShowImageView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    // A zero width would divide by zero, so the page index is left unchanged.
    if (bounds().width() <= 0) return;
    // For example, offset 640 with width 320 gives page 2; fractions are truncated.
    m_page = static_cast<int>(std::trunc(m_scrollView->contentOffset().x / bounds().width()));
    // Only the immediate neighbours are reset to 1×. The current page keeps its zoom, and
    // m_doubleClick is not reset.
    for (const int neighbour : {m_page + kPageTag + 1, m_page + kPageTag - 1}) {
        auto page = std::dynamic_pointer_cast<ui::ScrollView>(m_scrollView->viewWithTagShared(neighbour));
        if (page && page->zoomScale() != 1) page->setZoomScale(1);
    }
}

} // namespace school
