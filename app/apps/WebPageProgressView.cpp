/*
 * Draws load progress as a child bar whose width is the view's width times the stored fraction.
 * setProgress clamps the value, animates the bar only when it grows, and fades the whole view out
 * once the value reaches 1. layoutSubviews rebuilds the bar's frame and colour from the stored
 * fraction and the tint on every pass.
 */
#include "apps/WebPageProgressView.h"

#include <algorithm>

namespace school {

namespace {
constexpr double kBarAnimationDuration = 0.27;
constexpr double kFadeAnimationDuration = 0.27;
constexpr double kFadeOutDelay = 0.1;
} // namespace

WebPageProgressView::WebPageProgressView(const ui::Rect& frame) : ui::View(frame) {
    setUserInteractionEnabled(false);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    m_bar = std::make_shared<ui::View>(ui::Rect{0, 0, 0, frame.height()});
    m_bar->setBackgroundColor(tintColor());
    addSubview(m_bar);
}

void WebPageProgressView::layoutSubviews() {
    m_bar->setBackgroundColor(tintColor());
    m_bar->setFrame({0, 0, bounds().width() * m_progress, bounds().height()});
}

void WebPageProgressView::setProgress(float progress, bool animated) {
    m_progress = std::clamp(progress, 0.0f, 1.0f);
    // Measured before the new layout, so a bar that shrinks jumps to its new width at once instead
    // of sliding backwards; at 1 the fade waits 0.1 s and any lower value shows the view fully
    // again.
    const bool growing = m_bar->frame().width() < bounds().width() * m_progress;
    const double duration = animated && growing ? kBarAnimationDuration : 0;
    std::weak_ptr<ui::View> weak = shared();
    ui::View::animate(duration, [weak] {
        if (auto self = std::static_pointer_cast<WebPageProgressView>(weak.lock())) self->layoutSubviews();
    });
    if (m_progress >= 1.0f) {
        ui::View::animate(animated ? kFadeAnimationDuration : 0, animated ? kFadeOutDelay : 0, 0, [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        });
    } else {
        setAlpha(1);
    }
}

} // namespace school
