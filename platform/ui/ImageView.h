#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

using graphics::Image;

// Shows an image placed by the content mode; or, while animating, the animation frames
// one after the other over animationDuration on the run loop's clock.
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    // Sized to the image, at the origin.
    explicit ImageView(std::shared_ptr<Image> image);
    ~ImageView() override;
    static std::shared_ptr<ImageView> create(const Rect& frame = {}) {
        return std::make_shared<ImageView>(frame);
    }

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image) { m_highlightedImage = std::move(image); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    const std::vector<std::shared_ptr<Image>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    // Seconds for one pass over the frames; 0 means 1/30 s per frame.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    // 0: repeat until stopped.
    int animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(int count) { m_animationRepeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // What is shown now: the current animation frame, else the highlighted image when
    // highlighted and set, else the image.
    std::shared_ptr<Image> displayedImage() const;

    // Where an image of that size goes in bounds for a content mode.
    static Rect imageRect(ContentMode mode, Size imageSize, const Rect& bounds);
    // The image as a view of that size shows it in that content mode, clipped to the view, as
    // an image of its own at the scale given: a thumbnail holds no more pixels than it shows.
    static std::shared_ptr<Image> imageAsShown(const Image& image, Size size, ContentMode mode, double scale);

    Size sizeThatFits(Size size) const override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "ImageView"; }
    void describeState(std::vector<std::string>& out) const override;

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
    std::vector<std::shared_ptr<Image>> m_animationImages;
    double m_animationDuration = 0;
    int m_animationRepeatCount = 0;
    bool m_animating = false;
    std::size_t m_frame = 0;
    std::size_t m_framesShown = 0;
    core::TimerHandle m_timer;
};

} // namespace ui
