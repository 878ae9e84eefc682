#include "platform/ui/ShakeAnimation.h"

#include <cmath>

namespace ui {

void ShakeAnimation::start() {
    auto* loop = core::RunLoop::currentOrNull();
    m_start = loop ? loop->now() : core::TimePoint{};
}

double ShakeAnimation::currentAngle() const {
    auto* loop = core::RunLoop::currentOrNull();
    if (!m_start || !loop || m_halfPeriod <= 0) return 0;
    const double elapsed = core::toSeconds(loop->now() - *m_start);
    const double into = std::fmod(elapsed, 2 * m_halfPeriod);
    // Forwards in the first half of a cycle, backwards in the second.
    const double fraction =
        into <= m_halfPeriod ? into / m_halfPeriod : (2 * m_halfPeriod - into) / m_halfPeriod;
    return -m_angle + 2 * m_angle * fraction;
}

} // namespace ui
