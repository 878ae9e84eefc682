/*
 * A two-state control held at 51 by 31 points: the constructor keeps only the frame's origin,
 * sizeThatFits always answers that size, and a resize to anything else is undone. A finished tap
 * inside flips the state and sends ValueChanged. setOn changes the state without an event, and
 * draw reads the two tints.
 */
#pragma once

#include "platform/ui/Control.h"

namespace ui {

// On or off; a tap flips it and sends ValueChanged. 51 x 31 points whatever its frame.
class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});
    static std::shared_ptr<Switch> create(const Rect& frame = {}) { return std::make_shared<Switch>(frame); }

    bool isOn() const { return m_on; }
    // Does not send ValueChanged.
    void setOn(bool on, bool animated = false);
    Color onTintColor() const { return m_onTint; }
    void setOnTintColor(const Color& color) { m_onTint = color; }
    Color thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(const Color& color) { m_thumbTint = color; }

    Size sizeThatFits(Size) const override { return {51, 31}; }
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "Switch"; }
    void describeState(std::vector<std::string>& out) const override;

protected:
    void endTracking(const Touch& touch) override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    bool m_on = false;
    // While on, draw fills the whole rounded track with this tint.
    Color m_onTint = Color::rgb(76, 217, 100);
    Color m_thumbTint = Color::white();
};

} // namespace ui
