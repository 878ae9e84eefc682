/*
 * An image view that shows an animation frame, a highlighted image, or its image, in that order. A
 * repeating run-loop timer advances the frames, counting them to honour the repeat count.
 * imageRect places an image of a given size inside the bounds for each content mode, and both draw
 * and imageAsShown use it.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) {
    // Image views ignore touches unless this is turned back on.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{}) {
    // The frame takes the image's own size.
    if (image) setFrame({{0, 0}, image->size()});
    m_image = std::move(image);
}

ImageView::~ImageView() {
    m_timer.cancel();
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    m_image = std::move(image);
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images) {
    m_animationImages = std::move(images);
    if (m_animationImages.empty()) stopAnimating();
}

void ImageView::startAnimating() {
    // Does nothing if already running or with no frames; without a current run loop nothing
    // animates.
    if (m_animating || m_animationImages.empty()) return;
    auto* loop = core::RunLoop::currentOrNull();
    if (!loop) return;
    m_animating = true;
    m_frame = 0;
    // The first frame counts as shown when the animation starts.
    m_framesShown = 1;
    const std::size_t count = m_animationImages.size();
    // A 1 s duration over 10 frames gives 0.1 s per frame; a duration of zero or less gives 30
    // frames per second.
    const double perFrame = m_animationDuration > 0 ? m_animationDuration / double(count) : 1.0 / 30;
    std::weak_ptr<Responder> weak = weak_from_this();
    // The timer holds the view weakly; the destructor cancels it.
    m_timer = loop->every(core::seconds(perFrame), [weak] {
        auto self = std::dynamic_pointer_cast<ImageView>(weak.lock());
        if (!self) return;
        const std::size_t n = self->m_animationImages.size();
        if (n == 0) return self->stopAnimating();
        const int repeats = self->m_animationRepeatCount;
        // With 3 frames and 2 repeats, the animation stops once 6 frames have been shown; a repeat
        // count of zero or less loops forever.
        if (repeats > 0 && self->m_framesShown >= n * static_cast<std::size_t>(repeats))
            return self->stopAnimating();
        self->m_frame = (self->m_frame + 1) % n;
        ++self->m_framesShown;
    });
}

void ImageView::stopAnimating() {
    m_timer.cancel();
    m_animating = false;
    m_frame = 0;
}

std::shared_ptr<Image> ImageView::displayedImage() const {
    if (m_animating && m_frame < m_animationImages.size()) return m_animationImages[m_frame];
    if (m_highlighted && m_highlightedImage) return m_highlightedImage;
    return m_image;
}

std::shared_ptr<Image> ImageView::imageAsShown(const Image& image, Size size, ContentMode mode,
                                               double scale) {
    const Rect bounds{0, 0, size.width, size.height};
    graphics::Painter painter(size, scale);
    painter.clipToRect(bounds);
    painter.drawImage(image, imageRect(mode, image.size(), bounds));
    return painter.toImage();
}

Rect ImageView::imageRect(ContentMode mode, Size s, const Rect& b) {
    // An image with no width or height simply fills the bounds.
    if (s.width <= 0 || s.height <= 0) return b;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A 200x100 image in 100x100 bounds: Fit uses f = 0.5, giving a 100x50 rect at y = 25;
        // Fill uses f = 1, giving a 200x100 rect at x = -50.
        const double fx = b.width() / s.width, fy = b.height() / s.height;
        const double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        const double w = s.width * f, h = s.height * f;
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default:
        break;
    }
    // The remaining modes keep the image's own size, centred unless the mode pins an edge or a
    // corner.
    double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
    switch (mode) {
    case ContentMode::Top:
        y = b.minY();
        break;
    case ContentMode::Bottom:
        y = b.maxY() - s.height;
        break;
    case ContentMode::Left:
        x = b.minX();
        break;
    case ContentMode::Right:
        x = b.maxX() - s.width;
        break;
    case ContentMode::TopLeft:
        x = b.minX(), y = b.minY();
        break;
    case ContentMode::TopRight:
        x = b.maxX() - s.width, y = b.minY();
        break;
    case ContentMode::BottomLeft:
        x = b.minX(), y = b.maxY() - s.height;
        break;
    case ContentMode::BottomRight:
        x = b.maxX() - s.width, y = b.maxY() - s.height;
        break;
    default:
        break;
    }
    return {x, y, s.width, s.height};
}

// The proposed size is ignored; the answer is the natural size of the image shown.
Size ImageView::sizeThatFits(Size) const {
    auto img = displayedImage();
    return img ? img->size() : Size{0, 0};
}

void ImageView::draw(graphics::Painter& painter) const {
    auto img = displayedImage();
    if (!img) return;
    painter.drawImage(*img, imageRect(contentMode(), img->size(), bounds()));
}

void ImageView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // The image is listed only when it has a name.
    if (auto img = displayedImage(); img && !img->name().empty()) out.push_back("image=" + img->name());
    if (m_highlighted) out.push_back("highlighted");
    if (m_animating) out.push_back("animating");
}

} // namespace ui
