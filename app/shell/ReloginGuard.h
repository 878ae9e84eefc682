#pragma once

#include "platform/core/Clock.h"

#include <optional>

namespace school {

// When the main tab bar's silent re-login after an ended session may run. A session can end
// many times in one log-in (an admin's expiry, a password changed on another phone, a new
// session that the service ends again), so every end logs in again; but never while the last
// try still waits for its answer and never sooner than kInterval after it started, so that a
// service that keeps ending the new session is not asked in a loop. An end heard meanwhile is
// kept, not dropped: its re-login is due once the guard allows. A re-login that got no answer
// (the security server unreachable for a while) keeps its end too and is tried again, after a
// wait that grows from kFirstRetry to kLastRetry, until one is answered. Time comes in as a
// parameter (the run loop's clock in the program, the manual clock in tests).
class ReloginGuard {
public:
    // Below the service's deadline for a connection to authenticate again (10 s), so that a
    // kept re-login still finds its connection open.
    static constexpr double kInterval = 3.0;
    // The wait after a re-login without an answer, doubled at each one more, up to the last.
    static constexpr double kFirstRetry = 3.0;
    static constexpr double kLastRetry = 60.0;

    // An end of the session heard at `now`: true when its re-login starts now (it is then under
    // way); otherwise it is kept until keptDue().
    bool sessionEnded(core::TimePoint now);
    // The re-login under way has its answer: the retries' wait starts again from the first.
    void reloginAnswered();
    // The re-login under way got no answer at `now`: its end is kept and tried again.
    void reloginFailed(core::TimePoint now);
    // When the kept end's re-login may start; nothing while none is kept or one is under way.
    std::optional<core::TimePoint> keptDue() const;
    // True when a kept end's re-login starts at `now` (it is then under way).
    bool startKept(core::TimePoint now);
    // The session is over (log-out, or a re-login refused): nothing under way, nothing kept.
    void reset() { *this = ReloginGuard(); }

    bool isUnderWay() const { return m_underWay; }

private:
    bool m_underWay = false;
    bool m_kept = false;
    std::optional<core::TimePoint> m_lastStart;
    // The tries without an answer since the last answer, and when the last one failed.
    int m_failures = 0;
    core::TimePoint m_lastFailure{};
};

} // namespace school
