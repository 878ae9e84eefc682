#include "platform/core/Clock.h"

#include <algorithm>

namespace core {

// Starts far from the epoch so that "now minus an interval" never underflows in tests.
ManualClock::ManualClock() : m_now(TimePoint{} + std::chrono::hours(24 * 365)) {}

void ManualClock::advance(Duration d) {
    const TimePoint target = m_now + d;
    if (m_driver.runDue) m_driver.runDue();
    while (m_driver.nextDeadline) {
        const TimePoint next = m_driver.nextDeadline();
        if (next > target) break;
        m_now = std::max(m_now, next);
        m_driver.runDue();
    }
    m_now = target;
    if (m_driver.runDue) m_driver.runDue();
}

} // namespace core
