#include "platform/ui/Switch.h"

#include "platform/graphics/Painter.h"

namespace ui {

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, {51, 31})) {}

void Switch::boundsSizeDidChange(Size) {
    // The platform keeps a switch at its own size.
    if (bounds().size != Size{51, 31}) setFrame({frame().origin, {51, 31}});
}

void Switch::setOn(bool on, bool) {
    m_on = on;
}

void Switch::endTracking(const Touch& touch) {
    if (!touchIsInside(touch)) return;
    m_on = !m_on;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::draw(graphics::Painter& painter) const {
    const Rect b = bounds();
    const double r = b.height() / 2;
    // Off, the track is a grey outline and the thumb has a grey rim: a white switch on a
    // white row must still show.
    const Color rim = Color::rgb(205, 205, 210);
    if (m_on)
        painter.fillRect(b, m_onTint, r);
    else
        painter.strokeRect(b.inset({1, 1, 1, 1}), rim, 1.5, r - 1);
    const double d = b.height() - 4;
    const double x = m_on ? b.maxX() - 2 - d : b.minX() + 2;
    if (!m_on) painter.fillEllipse({x - 0.75, b.minY() + 1.25, d + 1.5, d + 1.5}, rim);
    painter.fillEllipse({x, b.minY() + 2, d, d}, m_thumbTint);
}

void Switch::describeState(std::vector<std::string>& out) const {
    Control::describeState(out);
    out.push_back(m_on ? "on" : "off");
}

} // namespace ui
