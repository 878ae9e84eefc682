#pragma once

#include "platform/core/RunLoop.h"

#include <optional>

namespace ui {

// An endless to-and-fro turn about a view's centre (the shake of a tile in edit mode), on the
// run loop's clock: from -angle to +angle in halfPeriod seconds and back, until stopped. It
// keeps no timer (its angle is worked out when asked), so nothing waits for it to end. The
// renderer draws views upright: the turn is a state for hit tests, dumps and tests.
class ShakeAnimation {
public:
    ShakeAnimation(double angle, double halfPeriod) : m_angle(angle), m_halfPeriod(halfPeriod) {}

    void start();
    void stop() { m_start.reset(); }
    bool isRunning() const { return m_start.has_value(); }
    // The turn now in radians; 0 while stopped.
    double currentAngle() const;

private:
    double m_angle;
    double m_halfPeriod;
    std::optional<core::TimePoint> m_start;
};

} // namespace ui
