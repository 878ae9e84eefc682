#include "platform/core/Clock.h"
#include "shell/ReloginGuard.h"

#include <gtest/gtest.h>
#include <optional>
#include <span>

using namespace school;

namespace {

enum Event { End, Answer, Fail, StartKept, Reset };

struct Step {
    double at; // seconds from the first end
    Event event;
    bool starts;               // a re-login starts now
    std::optional<double> due; // afterwards: when a kept end's re-login is due
};

// Plays the steps on a manual clock: which end starts a re-login at once, which is kept, and
// when a kept one is due.
void play(std::span<const Step> steps) {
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
        case Fail:
            guard.reloginFailed(clock.now());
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

// Ends of one log-in's session and the answers of their re-logins.
TEST(ReloginGuard, EveryEndLogsInAgainButNotWhileOneRunsNorSoonerThanTheInterval) {
    constexpr double kI = ReloginGuard::kInterval;
    const Step steps[] = {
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
    play(steps);
}

// The security server unreachable for a while: each re-login without an answer keeps its end and
// is tried again, three seconds after the failure, then twice as long each time up to a minute;
// an end heard meanwhile waits with it; an answer ends the tries and the next outage waits from
// the first again; a log-out forgets a retry.
TEST(ReloginGuard, AReLoginWithoutAnAnswerIsTriedAgainLaterAndLaterUntilOneIsAnswered) {
    // clang-format off
    const Step steps[] = {
        {0.0, End, true, {}},
        {0.5, Fail, false, 3.5},         // no answer: again 3 s after the failure
        {3.25, StartKept, false, 3.5},
        {3.5, StartKept, true, {}},
        {3.75, Fail, false, 9.75},       // then 6 s
        {5.0, End, false, 9.75},         // another end: it waits with the kept one
        {9.75, StartKept, true, {}},
        {10.0, Fail, false, 22.0},       // 12 s
        {22.0, StartKept, true, {}},
        {22.5, Fail, false, 46.5},       // 24 s
        {46.5, StartKept, true, {}},
        {47.0, Fail, false, 95.0},       // 48 s
        {95.0, StartKept, true, {}},
        {95.5, Fail, false, 155.5},      // a minute at most
        {155.5, StartKept, true, {}},
        {156.0, Fail, false, 216.0},
        {216.0, StartKept, true, {}},
        {216.5, Answer, false, {}},      // answered: nothing kept
        {225.0, End, true, {}},
        {225.25, Fail, false, 228.25},   // the next outage waits from the first again
        {226.0, Reset, false, {}},       // a log-out forgets the retry
    };
    // clang-format on
    play(steps);
}

} // namespace
