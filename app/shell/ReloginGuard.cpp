#include "shell/ReloginGuard.h"

namespace school {

bool ReloginGuard::sessionEnded(core::TimePoint now) {
    m_kept = true;
    return startKept(now);
}

std::optional<core::TimePoint> ReloginGuard::keptDue() const {
    if (!m_kept || m_underWay) return std::nullopt;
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
