/*
 * Builds and runs a full-screen photo pager over the key window. show() builds a paging scroll
 * view with one image view per photo, plus a position label, a save button and a hidden status
 * label, then adds the browser to the window. Scroll-end callbacks move m_index and refresh the
 * position text. Page taps go through tapped(), whose m_pendingClose timer tells a single tap
 * (hide) from a double tap (toggleZoom). savePhoto encodes the current page as JPEG, stores it
 * through media::PhotoLibrary and shows the outcome for kStatusSeconds. Controls and timers
 * capture only weak pointers, so none of them owns the browser.
 */
#include "platform/ui/PhotoBrowser.h"

#include "platform/core/Log.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ui {

namespace {
// How long the save outcome stays visible before its timer hides the label.
constexpr double kStatusSeconds = 1.0;
// Quality handed to Image::jpegData when saving.
constexpr double kJpegQuality = 0.9;
} // namespace

PhotoBrowser::PhotoBrowser() {
    setBackgroundColor(Color::black());
}

PhotoBrowser::~PhotoBrowser() {
    // Cancelling keeps either callback from firing after destruction; their weak captures would
    // find the browser gone anyway.
    m_pendingClose.cancel();
    m_statusTimer.cancel();
}

void PhotoBrowser::show() {
    auto window = Application::shared().keyWindowShared();
    // An empty photo list also stops here, since 0 >= 0, as does an index past the end.
    if (!window || m_index >= m_photos.size()) return;
    const Rect bounds = window->bounds();
    setFrame(bounds);
    // Every callback built below captures this weak pointer, never the browser itself.
    std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared());

    const double W = bounds.width(), H = bounds.height();
    m_pager = std::make_shared<ScrollView>(Rect{0, 0, W, H});
    m_pager->setPagingEnabled(true);
    m_pager->setShowsHorizontalScrollIndicator(false);
    // One screen width per photo: 3 photos in a 375-wide window give a content width of 1125.
    m_pager->setContentSize({W * static_cast<double>(m_photos.size()), H});
    m_pager->setDelegate(weak.lock());
    for (std::size_t i = 0; i < m_photos.size(); ++i) {
        auto page = ImageView::create({W * static_cast<double>(i), 0, W, H});
        page->setContentMode(ContentMode::ScaleAspectFit);
        page->setUserInteractionEnabled(true);
        std::shared_ptr<graphics::Image> placeholder;
        // The source view's current picture stands in when that view still exists; otherwise the
        // page starts empty.
        if (auto source = m_photos[i].srcImageView.lock()) placeholder = source->image();
        page->setImage(placeholder);
        // Without a loader the page keeps only the placeholder.
        if (m_loader) m_loader(page, m_photos[i].url, placeholder);
        auto tap = std::make_shared<TapGestureRecognizer>();
        // A plain tap recognizer; tapped() tells double taps apart with its own timer.
        tap->addTarget(weak, [weak](GestureRecognizer&) {
            if (auto self = weak.lock()) self->tapped();
        });
        page->addGestureRecognizer(tap);
        m_pager->addSubview(page);
        m_pages.push_back(page);
    }
    // Opens at m_index: index 2 in a 375-wide window gives offset x 750.
    m_pager->setContentOffset({W * static_cast<double>(m_index), 0});
    addSubview(m_pager);

    m_position = Label::create({W / 2 - 50, H - 54, 100, 44});
    m_position->setTextColor(Color::white());
    m_position->setTextAlignment(TextAlignment::Center);
    // A lone photo needs no "1/1".
    m_position->setHidden(m_photos.size() < 2);
    addSubview(m_position);
    showPosition();

    m_saveButton = Button::create(ButtonType::System, {W - 70, H - 54, 60, 44});
    m_saveButton->setTitle(std::string(kSaveTitle));
    m_saveButton->setTitleColor(Color::white());
    m_saveButton->addTarget(weak, ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->savePhoto();
    });
    addSubview(m_saveButton);

    // Centred status box, hidden until savePhoto shows an outcome.
    m_status = Label::create({W / 2 - 60, H / 2 - 20, 120, 40});
    m_status->setTextColor(Color::white());
    m_status->setBackgroundColor(Color::white(0.2, 0.8));
    m_status->setTextAlignment(TextAlignment::Center);
    m_status->setCornerRadius(5);
    m_status->setHidden(true);
    addSubview(m_status);

    // Joins the window only after all its subviews are in place.
    window->addSubview(shared());
}

std::shared_ptr<ImageView> PhotoBrowser::photoView() const {
    // Null before show() builds the pages.
    return m_index < m_pages.size() ? m_pages[m_index] : nullptr;
}

void PhotoBrowser::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    if (width <= 0 || m_pages.empty()) return;
    // Rounds the offset to the nearest page: offset 760 over width 375 gives 2.03, page 2;
    // overscroll left clamps to 0, and the min below clamps overscroll right to the last page.
    const auto page =
        static_cast<std::size_t>(std::max(0.0, std::round(scrollView.contentOffset().x / width)));
    const std::size_t index = std::min(page, m_pages.size() - 1);
    // Settling back on the same page keeps its zoom.
    if (index == m_index) return;
    // The page left goes back to its whole picture.
    if (m_zoomed) toggleZoom();
    // Set only after the unzoom above, because toggleZoom acts on photoView() of the current index
    // and must reach the page being left.
    m_index = index;
    showPosition();
}

void PhotoBrowser::showPosition() {
    // Shows the 1-based page, e.g. index 1 of 3 as "2/3"; before show() there is no label to
    // update.
    if (m_position) m_position->setText(std::to_string(m_index + 1) + "/" + std::to_string(m_photos.size()));
}

void PhotoBrowser::hide() {
    // A close still pending from a tap is dropped so it cannot run again later.
    m_pendingClose.cancel();
    removeFromSuperview();
}

// One tap closes, two close together zoom: the first waits for a second before closing.
void PhotoBrowser::tapped() {
    // A second tap within kDoubleTapInterval finds the close timer still running: it cancels the
    // close and zooms instead.
    if (m_pendingClose.active()) {
        m_pendingClose.cancel();
        toggleZoom();
        return;
    }
    std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared());
    // A single tap therefore closes only after the double-tap interval has passed.
    m_pendingClose = core::RunLoop::current().after(core::seconds(kDoubleTapInterval), [weak] {
        if (auto self = weak.lock()) self->hide();
    });
}

void PhotoBrowser::toggleZoom() {
    auto view = photoView();
    // With no page the zoom flag stays unchanged.
    if (!view) return;
    m_zoomed = !m_zoomed;
    view->setTransform(m_zoomed ? Transform::scale(kZoomScale, kZoomScale) : Transform::identity());
}

void PhotoBrowser::savePhoto() {
    const auto view = photoView();
    const auto image = view ? view->image() : nullptr;
    bool saved = false;
    // A missing image or one still marked as placeholder counts as a failed save.
    if (image && !image->isPlaceholder()) {
        if (auto jpeg = image->jpegData(kJpegQuality)) {
            auto path = media::PhotoLibrary::shared().save(*jpeg, "jpg");
            saved = static_cast<bool>(path);
            // The path result carries an error on failure; its message goes to the log.
            if (!path) core::Log::line("PhotoBrowser: " + path.error().message);
        }
    }
    // Before show() there is no status label, so the outcome is not shown.
    if (!m_status) return;
    m_status->setText(saved ? kSavedText : kSaveFailedText);
    m_status->setHidden(false);
    bringSubviewToFront(m_status.get());
    // Restarting the timer keeps the label up a full kStatusSeconds after the latest save.
    m_statusTimer.cancel();
    std::weak_ptr<Label> status = m_status;
    m_statusTimer = core::RunLoop::current().after(core::seconds(kStatusSeconds), [status] {
        if (auto label = status.lock()) label->setHidden(true);
    });
}

} // namespace ui
