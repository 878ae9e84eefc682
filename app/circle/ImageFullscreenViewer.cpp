/*
 * Shows a picture full screen. showImage lays a black scroll view over the key window and animates
 * a copy of the picture from the source's place until it fits the screen. A tap on the scroll view
 * runs hideImage, which animates the copy back and then removes the scroll view. As the scroll
 * view's delegate, the viewer lets zooming act on imageView and keeps tall pictures centred
 * across.
 */
#include "circle/ImageFullscreenViewer.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace school {

std::shared_ptr<ImageFullscreenViewer> ImageFullscreenViewer::sharedImageFullscreenViewer() {
    // Built once, on the first call. make_shared gives it the owner that shared_from_this and
    // weak_from_this in showImage require.
    static const std::shared_ptr<ImageFullscreenViewer> viewer = std::make_shared<ImageFullscreenViewer>();
    return viewer;
}

void ImageFullscreenViewer::showImage(const std::shared_ptr<ui::ImageView>& source) {
    auto window = ui::Application::shared().keyWindowShared();
    if (!window || !source || !source->image()) return;
    const ui::Size picture = source->image()->size();
    // Both ratios divide by the picture's sides.
    if (picture.width <= 0 || picture.height <= 0) return;
    const ui::Size screen = ui::Screen::main().size();

    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, screen.width, screen.height});
    scroll->setDelegate(shared_from_this());
    scroll->setMinimumZoomScale(1.0);
    scroll->setMaximumZoomScale(5.0);
    scroll->setBackgroundColor(ui::Color::black());
    scroll->setAlpha(0);
    window->addSubview(scroll);

    // The copy starts over the source as it stands on screen, and hideImage animates back to this
    // same frame.
    m_startFrame = source->convertRect(source->bounds(), window.get());
    imageView = ui::ImageView::create(m_startFrame);
    imageView->setImage(source->image());
    imageView->setTag(kImageTag);
    scroll->addSubview(imageView);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The capture is weak, so the recognizer, which the scroll view holds, does not keep the
    // viewer alive.
    std::weak_ptr<ImageFullscreenViewer> weak = weak_from_this();
    tap->addTarget(weak, [weak](ui::GestureRecognizer& recognizer) {
        if (auto viewer = weak.lock()) viewer->hideImage(recognizer);
    });
    scroll->addGestureRecognizer(tap);

    // A picture is tall when it is narrower for its height than the screen. For example, 1000×3000
    // (ratio 3) on a 375×667 screen (ratio 1.78) is tall; it fills the height at width
    // 1000×667/3000 ≈ 222, starting from x ≈ 76.
    m_tall = picture.height / picture.width > screen.height / screen.width;
    auto shown = imageView;
    if (m_tall) {
        const double w = picture.width * screen.height / picture.height;
        ui::View::animate(
            kAnimation,
            [shown, scroll, w, screen] {
                shown->setFrame({(screen.width - w) * 0.5, 0, w, screen.height});
                scroll->setAlpha(1);
            },
            [shown, scroll](bool) { scroll->setContentSize(shown->frame().size); });
    } else {
        // A wide picture fills the width and is centred by the top inset. For example, 3000×1000
        // on 375×667 gets height 125 and inset (667−125)/2 = 271.
        const double h = picture.height * screen.width / picture.width;
        scroll->setContentInset({(screen.height - h) * 0.5, 0, 0, 0});
        ui::View::animate(kAnimation, [shown, scroll, h, screen] {
            shown->setFrame({0, 0, screen.width, h});
            scroll->setAlpha(1);
        });
    }
}

void ImageFullscreenViewer::hideImage(ui::GestureRecognizer& tap) {
    auto scroll = tap.view() ? tap.view()->shared() : nullptr;
    if (!scroll) return;
    auto shown = scroll->viewWithTagShared(kImageTag);
    const ui::Rect back = m_startFrame;
    ui::View::animate(
        kAnimation,
        [shown, scroll, back] {
            if (shown) shown->setFrame(back);
            scroll->setAlpha(0);
        },
        [scroll](bool) { scroll->removeFromSuperview(); });
}

std::shared_ptr<ui::View> ImageFullscreenViewer::viewForZoomingInScrollView(ui::ScrollView&) {
    return imageView;
}

void ImageFullscreenViewer::scrollViewDidZoom(ui::ScrollView&) {
    if (!m_tall || !imageView) return;
    const ui::Rect f = imageView->frame();
    // The zoomed width is centred on the screen. For example, a width of 444 gives x = (375−444)/2
    // = −34.5.
    imageView->setFrame({(ui::Screen::main().size().width - f.width()) * 0.5, f.y(), f.width(), f.height()});
}

} // namespace school
