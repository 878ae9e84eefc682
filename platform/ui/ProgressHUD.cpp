/*
 * Implements a full-cover wait overlay whose own drawing is only the rounded panel, with the
 * activity indicator and label laid out inside it. panelFrame works out the panel from the
 * indicator's fitting size and the label text, and layoutSubviews and draw both use it, so they
 * agree. show and hide fade alpha with View::animate. m_hiding lets a hide that has begun override
 * a pending fade-in, makes a second hide a no-op, and hiding ends with removal from the host.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kHudMargin = 20;
constexpr double kPadding = 4;
constexpr double kCornerRadius = 10;
} // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    // Stretches with the host so it keeps covering it after a resize.
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_indicator = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    m_indicator->startAnimating();
    addSubview(m_indicator);
    m_label = Label::create();
    m_label->setFont(Font::boldSystemFont(16));
    m_label->setTextColor(Color::white());
    m_label->setTextAlignment(TextAlignment::Center);
    addSubview(m_label);
    // Starts transparent so show() can fade it in.
    setAlpha(0);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& host, bool animated) {
    // Sized to the host's bounds at this moment.
    auto hud = std::make_shared<ProgressHUD>(host.bounds());
    host.addSubview(hud);
    hud->show(animated);
    return hud;
}

void ProgressHUD::setColor(const Color& color) {
    m_color = color;
    // The colour is used only in draw, so a redraw is enough.
    setNeedsDisplay();
}

const std::string& ProgressHUD::labelText() const {
    return m_label->text();
}

void ProgressHUD::setLabelText(std::string text) {
    m_label->setText(std::move(text));
    // The panel's size depends on the text, so layout runs again.
    setNeedsLayout();
}

void ProgressHUD::show(bool animated) {
    // Clearing the flag lets a later hide() run again.
    m_hiding = false;
    if (!animated) {
        setAlpha(1);
        return;
    }
    std::weak_ptr<View> weak = sharedOrNull();
    View::animate(kFadeDuration, [weak] {
        // Skips the fade-in if a hide has begun by the time the block runs.
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock()); self && !self->m_hiding)
            self->setAlpha(1);
    });
}

void ProgressHUD::hide(bool animated) {
    // A second hide returns here.
    if (m_hiding) return;
    m_hiding = true;
    if (!animated) {
        setAlpha(0);
        removeFromSuperview();
        return;
    }
    std::weak_ptr<View> weak = sharedOrNull();
    View::animate(
        kFadeDuration,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak](bool) {
            // Removal runs in the completion whether or not the fade finished.
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}

Rect ProgressHUD::panelFrame() const {
    const Size wheel = m_indicator->sizeThatFits({});
    const Rect b = bounds();
    Size text =
        m_label->text().empty() ? Size{0, 0} : m_label->sizeThatFits({b.width() - 4 * kHudMargin, 1e6});
    text.width = std::min(text.width, std::max(0.0, b.width() - 4 * kHudMargin));
    const double width = std::max(wheel.width, text.width) + 2 * kHudMargin;
    // E.g. a 37x37 wheel and one 20-high line give 37 + 4 + 20 + 40 = 101; with no text the
    // padding is left out too.
    const double height = wheel.height + (text.height > 0 ? kPadding + text.height : 0) + 2 * kHudMargin;
    return {b.midX() - width / 2, b.midY() - height / 2, width, height};
}

void ProgressHUD::layoutSubviews() {
    View::layoutSubviews();
    const Rect panel = panelFrame();
    const Size wheel = m_indicator->sizeThatFits({});
    // The wheel sits centred at the panel's top margin.
    m_indicator->setFrame(
        {panel.midX() - wheel.width / 2, panel.y() + kHudMargin, wheel.width, wheel.height});
    const double labelTop = panel.y() + kHudMargin + wheel.height + kPadding;
    // With no text the space left is 40 + wheel - 20 - wheel - 4 = -4, so the label's height
    // clamps to 0.
    m_label->setFrame({panel.x() + kHudMargin, labelTop, panel.width() - 2 * kHudMargin,
                       std::max(0.0, panel.maxY() - kHudMargin - labelTop)});
}

void ProgressHUD::draw(graphics::Painter& painter) const {
    // Only the panel is painted; the rest of the overlay stays clear.
    painter.fillRect(panelFrame(), m_color, kCornerRadius);
}

} // namespace ui
