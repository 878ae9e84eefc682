#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

namespace ui {
class ImageView;
class GestureRecognizer;
} // namespace ui

namespace school {

// Shows the picture of an image view full screen over the key window, zoomable with two
// fingers up to 5×, and puts it back where it came from on a tap. One for the process. A
// picture of no width or height is not shown. Main thread only.
class ImageFullscreenViewer : public ui::ScrollViewDelegate,
                              public std::enable_shared_from_this<ImageFullscreenViewer> {
public:
    static constexpr double kAnimation = 0.3;
    static constexpr int kImageTag = 1;

    static std::shared_ptr<ImageFullscreenViewer> sharedImageFullscreenViewer();

    void showImage(const std::shared_ptr<ui::ImageView>& imageView);
    void hideImage(ui::GestureRecognizer& tap);

    std::shared_ptr<ui::ImageView> imageView;
    // Where the shown picture came from, in window coordinates; shared by every display.
    ui::Rect startFrame() const { return m_startFrame; }
    bool isTall() const { return m_tall; }

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;

private:
    ui::Rect m_startFrame;
    bool m_tall = false;
};

} // namespace school
