/*
 * Tracks when a silent re-login may run. sessionEnded marks an end as kept and tries startKept,
 * which starts it only once keptDue allows. reloginAnswered ends the try, and reloginFailed ends
 * it while raising the failure count.
 */
#include "shell/ReloginGuard.h"

#include <algorithm>

namespace school {

bool ReloginGuard::sessionEnded(core::TimePoint now) {
    m_kept = true;
    return startKept(now);
}

void ReloginGuard::reloginAnswered() {
    m_underWay = false;
    m_failures = 0;
}

void ReloginGuard::reloginFailed(core::TimePoint now) {
    m_underWay = false;
    m_kept = true;
    // Bounded before it is used as a power of two.
    m_failures = std::min(m_failures + 1, 16);
    m_lastFailure = now;
}

std::optional<core::TimePoint> ReloginGuard::keptDue() const {
    if (!m_kept || m_underWay) return std::nullopt;
    if (m_failures > 0) {
        // Each further failure doubles the wait. At three failures it is 3 × 4 = 12 s after the
        // last one; from the sixth it would be 96 s, so it stays at 60.
        const double wait = std::min(kFirstRetry * (1 << (m_failures - 1)), kLastRetry);
        return m_lastFailure + core::seconds(wait);
    }
    // With no earlier start, TimePoint::min() makes the first end due at once.
    return m_lastStart ? *m_lastStart + core::seconds(kInterval) : core::TimePoint::min();
}

bool ReloginGuard::startKept(core::TimePoint now) {
    const auto due = keptDue();
    if (!due || now < *due) return false;
    m_kept = false;
    m_underWay = true;
    m_lastStart = now;
    return true;
}

} // namespace school
