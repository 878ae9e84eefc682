#include "platform/core/Clock.h"
#include "shell/ReloginGuard.h"

#include <gtest/gtest.h>
#include <optional>

using namespace school;

namespace {

// Ends of one log-in's session and the answers of their re-logins, on a manual clock: which end
// starts a re-login at once, which is kept, and when a kept one is due.
TEST(ReloginGuard, EveryEndLogsInAgainButNotWhileOneRunsNorSoonerThanTheInterval) {
    constexpr double kI = ReloginGuard::kInterval;
    enum Event { End, Answer, StartKept, Reset };
    const struct {
        double at; // seconds from the first end
        Event event;
        bool starts;               // a re-login starts now
        std::optional<double> due; // afterwards: when a kept end's re-login is due
    } steps[] = {
        {0.0, End, true, {}},
        {0.12, End, false, {}},   // while the first runs: kept, no time yet
        {0.2, Answer, false, kI}, // due the interval after the first start
        {kI - 0.01, StartKept, false, kI},
        {kI, StartKept, true, {}},      // the kept end, not dropped
        {kI + 0.1, Answer, false, {}},  // nothing kept
        {kI + 0.5, End, false, 2 * kI}, // a second end in the interval: kept
        {kI + 0.6, End, false, 2 * kI}, // and a third: one re-login for both
        {2 * kI, StartKept, true, {}},
        {2 * kI + 0.1, StartKept, false, {}}, // nothing kept any more
        {2 * kI + 0.2, Answer, false, {}},
        {4 * kI, End, true, {}}, // seconds later: at once
        {4 * kI + 0.1, Answer, false, {}},
        {4 * kI + 0.2, End, false, 5 * kI},
        {4 * kI + 0.3, Reset, false, {}}, // a log-out forgets the kept end
        {4 * kI + 0.4, End, true, {}},    // and the next log-in's first end starts at once
    };
    core::ManualClock clock;
    const core::TimePoint start = clock.now();
    ReloginGuard guard;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.at << " s, event " << s.event);
        clock.advance(start + core::seconds(s.at) - clock.now());
        bool started = false;
        switch (s.event) {
        case End:
            started = guard.sessionEnded(clock.now());
            break;
        case Answer:
            guard.reloginAnswered();
            break;
        case StartKept:
            started = guard.startKept(clock.now());
            break;
        case Reset:
            guard.reset();
            break;
        }
        EXPECT_EQ(started, s.starts);
        if (started) {
            EXPECT_TRUE(guard.isUnderWay());
        }
        const auto due = guard.keptDue();
        ASSERT_EQ(due.has_value(), s.due.has_value());
        if (s.due) {
            EXPECT_EQ(*due, start + core::seconds(*s.due));
        }
    }
}

} // namespace
