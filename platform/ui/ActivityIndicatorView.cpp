/*
 * Implements the spinner view. The style chooses a default colour and a fixed size. The
 * constructor sizes the frame from the style, makes the view ignore touches and starts it hidden.
 * Starting and stopping animation only flips a flag, and hidesWhenStopped decides whether that
 * flag hides the view. Drawing paints one still frame of twelve spokes.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/graphics/Painter.h"

#include <cmath>
#include <numbers>

namespace ui {

// m_style is set in the initialiser so that sizeThatFits, called two lines below, already sees the
// style; setStyle then adds the style's default colour.
ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : m_style(style) {
    setStyle(style);
    // The frame comes from the style alone: 37×37 for WhiteLarge and 20×20 otherwise, since
    // sizeThatFits ignores its argument.
    setFrame({{0, 0}, sizeThatFits({})});
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    m_style = style;
    // Only Gray gets gray; WhiteLarge and White both get white. Any colour given earlier through
    // setColor is replaced.
    m_color = style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // While animating the view stays shown. A new setting only changes visibility now if stopped;
    // otherwise it applies at stopAnimating.
    if (!m_animating) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::draw(graphics::Painter& painter) const {
    // Twelve spokes fading round the wheel, as one still frame.
    const Rect b = bounds();
    // Example: 20×20 bounds give r = 10 and a spoke width of 2.5. Each spoke runs from 5 to 8.75
    // from the centre, the spokes step 30° apart, and alpha rises from 25% of the colour's at i =
    // 0 to 100% at i = 11.
    const double r = std::min(b.width(), b.height()) / 2;
    const double width = r / 4;
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6;
        const Point from{b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5};
        const Point to{b.midX() + std::cos(a) * (r - width / 2), b.midY() + std::sin(a) * (r - width / 2)};
        painter.drawLine(from, to, m_color.withAlpha(m_color.a * (0.25 + 0.75 * i / 11.0)), width);
    }
}

void ActivityIndicatorView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    if (m_animating) out.push_back("animating");
}

} // namespace ui
