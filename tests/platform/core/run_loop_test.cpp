#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "tests/support/io_wait.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace core;

namespace {

struct ManualLoop : ::testing::Test {
    RunLoop loop{std::make_shared<ManualClock>()};
    std::vector<std::string> events;
};

} // namespace

TEST_F(ManualLoop, AdvanceFiresDueTimersInTimeOrderIncludingOnesScheduledOnTheWay) {
    loop.after(seconds(3), [&] { events.push_back("3s"); });
    loop.after(seconds(1), [&] {
        events.push_back("1s");
        loop.after(seconds(1), [&] { events.push_back("2s (scheduled at 1s)"); });
    });
    loop.after(seconds(10), [&] { events.push_back("10s"); });

    loop.advance(seconds(5));

    EXPECT_EQ(events, (std::vector<std::string>{"1s", "2s (scheduled at 1s)", "3s"}));
    loop.advance(seconds(5));
    EXPECT_EQ(events.back(), "10s");
}

TEST_F(ManualLoop, TimersSeeTheClockAtTheirDeadline) {
    const TimePoint start = loop.now();
    Duration seen{};
    loop.after(seconds(2), [&] { seen = loop.now() - start; });
    loop.advance(seconds(15));
    EXPECT_EQ(seen, seconds(2));
    EXPECT_EQ(loop.now() - start, seconds(15));
}

TEST_F(ManualLoop, RepeatingTimerFiresEachIntervalUntilCancelled) {
    int ticks = 0;
    TimerHandle handle = loop.every(seconds(10), [&] { ++ticks; });
    loop.advance(seconds(35));
    EXPECT_EQ(ticks, 3);
    handle.cancel();
    loop.advance(seconds(100));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(handle.active());
}

TEST_F(ManualLoop, CancelledOneShotNeverRuns) {
    bool ran = false;
    auto handle = loop.after(seconds(1), [&] { ran = true; });
    EXPECT_TRUE(handle.active());
    handle.cancel();
    loop.advance(seconds(2));
    EXPECT_FALSE(ran);
}

TEST_F(ManualLoop, PostedWorkRunsOnTheNextTurn) {
    loop.post([&] { events.push_back("posted"); });
    EXPECT_TRUE(events.empty());
    loop.runUntilIdle();
    EXPECT_EQ(events, std::vector<std::string>{"posted"});
}

TEST_F(ManualLoop, RunUntilIdleStopsAtItsStepCap) {
    std::function<void()> again = [&] { loop.post(again); };
    loop.post(again);
    EXPECT_EQ(loop.runUntilIdle(50), 50u);
}

TEST(RunLoop, PostFromAnotherThreadWakesRunUntil) {
    RunLoop loop;
    bool done = false;
    std::thread worker([&loop, &done] { loop.post([&done] { done = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return done; }, test_support::kIoWait));
    worker.join();
}

TEST(RunLoop, RealClockTimerFiresWithinRunUntil) {
    RunLoop loop;
    bool fired = false;
    loop.after(std::chrono::milliseconds(5), [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, test_support::kIoWait));
}

TEST_F(ManualLoop, PlatformTimerRepeatsAndCanInvalidateItselfFromItsCallback) {
    auto target = std::make_shared<int>(0);
    int fires = 0;
    auto timer = Timer::scheduled(seconds(10), true, target, [&](Timer& t) {
        if (++fires == 2) t.invalidate();
    });
    loop.advance(seconds(60));
    EXPECT_EQ(fires, 2);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(ManualLoop, PlatformTimerWhoseTargetIsGoneDoesNothingAndInvalidates) {
    auto target = std::make_shared<int>(0);
    int fires = 0;
    auto timer = Timer::scheduled(seconds(1), true, target, [&](Timer&) { ++fires; });
    loop.advance(seconds(1));
    target.reset();
    loop.advance(seconds(5));
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(ManualLoop, OneShotPlatformTimerIsInvalidAfterFiringAndLivesWithoutItsOwner) {
    auto target = std::make_shared<int>(0);
    int fires = 0;
    std::weak_ptr<Timer> weak = Timer::scheduled(seconds(1), false, target, [&](Timer&) { ++fires; });
    EXPECT_FALSE(weak.expired()) << "the loop keeps a scheduled timer alive";
    loop.advance(seconds(2));
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ManualLoop, CancelPreviousPerformRequestsCancelsOnlyThatTargetsCalls) {
    auto a = std::make_shared<int>(0);
    auto b = std::make_shared<int>(0);
    performAfter(a, seconds(1), [&] { events.push_back("a"); });
    performAfter(b, seconds(1), [&] { events.push_back("b"); });
    cancelPreviousPerformRequests(a.get());
    loop.advance(seconds(2));
    EXPECT_EQ(events, std::vector<std::string>{"b"});
}

TEST_F(ManualLoop, DelayedCallIsSkippedWhenItsTargetIsGone) {
    auto a = std::make_shared<int>(0);
    performAfter(a, seconds(1), [&] { events.push_back("a"); });
    a.reset();
    loop.advance(seconds(2));
    EXPECT_TRUE(events.empty());
}

TEST(RunLoop, PosterReachesTheLoopFromAnotherThreadAndNothingOnceItHasEnded) {
    LoopPoster poster;
    EXPECT_FALSE(poster.post([] {})) << "a poster of no loop";
    bool ran = false;
    {
        RunLoop loop;
        poster = loop.poster();
        bool posted = false;
        std::thread worker([&] { posted = poster.post([&ran] { ran = true; }); });
        worker.join();
        EXPECT_TRUE(posted);
        EXPECT_TRUE(loop.runUntil([&] { return ran; }, test_support::kIoWait));
    }
    // The loop has gone: a late worker's answer is dropped, nothing runs and nothing crashes.
    ran = false;
    std::thread late([&] { EXPECT_FALSE(poster.post([&ran] { ran = true; })); });
    late.join();
    EXPECT_FALSE(ran);
}

// A program's loop with a backlog of ready work (a server flooded by its clients) ends at the
// handler that stops it, not after the backlog.
TEST(RunLoop, StopEndsRunBetweenTwoHandlersOfABacklog) {
    RunLoop loop;
    int ran = 0;
    loop.post([&] {
        for (int i = 0; i < 1000; ++i)
            loop.post([&] {
                if (++ran == 1) loop.stop();
            });
    });
    loop.run();
    EXPECT_EQ(ran, 1);
}

TEST(RunLoop, StopFromAnotherThreadEndsABusyRun) {
    RunLoop loop;
    std::atomic<int> turns = 0;
    // Work that is always ready, as a connection whose data keeps coming.
    std::function<void()> busy = [&] {
        ++turns;
        loop.post(busy);
    };
    loop.post(busy);
    std::thread stopper([&] {
        while (turns.load() == 0)
            std::this_thread::yield();
        loop.stop();
    });
    loop.run();
    stopper.join();
    EXPECT_GT(turns.load(), 0);
}
