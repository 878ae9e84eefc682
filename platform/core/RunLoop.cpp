/*
 * Runs posted work and timers on one thread: asio's io_context carries posted functions and I/O,
 * while timers sit in a map ordered by deadline and then a sequence number, so equal deadlines
 * fire in the order they were scheduled. The constructor makes the loop current for its thread
 * and, with a manual clock, installs a driver through which the clock's advance() runs due work.
 * LoopPoster shares a mutex-guarded pointer with the loop; the destructor nulls it, so posts from
 * other threads fail instead of reaching a destroyed loop. runUntilIdle never blocks, while
 * runUntil and run wait for I/O between passes.
 */
#include "platform/core/RunLoop.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <cassert>
#include <thread>

namespace core {

namespace {
// Each constructor saves the previous value, so a loop made while another is current hands the
// thread back to it when it ends.
thread_local RunLoop* t_current = nullptr;
// every() with an interval of zero still repeats, at this interval, because schedule() sees a
// positive interval.
constexpr Duration kMinimumInterval = std::chrono::milliseconds(1);
// runUntil blocks at most this long per wait, so it checks its predicate and its deadline again at
// least this often.
constexpr Duration kIoSlice = std::chrono::milliseconds(20);
} // namespace

struct LoopPoster::State {
    std::mutex mutex;
    RunLoop* loop = nullptr; // null once the loop has ended
};

// Holding the lock across the call keeps the loop's destructor waiting until the post has reached
// the io_context.
bool LoopPoster::post(std::function<void()> fn) const {
    if (!m_state) return false;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->loop) return false;
    m_state->loop->post(std::move(fn));
    return true;
}

void TimerHandle::cancel() {
    if (m_state) m_state->cancelled = true;
}

// A one-shot stays active until it fires or is cancelled; a repeating timer only until cancelled.
bool TimerHandle::active() const {
    return m_state && !m_state->cancelled && (m_state->repeating || !m_state->fired);
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock)), m_posterState(std::make_shared<LoopPoster::State>()) {
    m_posterState->loop = this;
    m_previous = t_current;
    t_current = this;
    if (auto* manual = manualClock()) {
        manual->setDriver({[this] { return nextDeadline(); },
                           [this] {
                               // Runs posted work and due timers round after round, stopping at
                               // the first round in which nothing ran, so work that timers post
                               // also runs before the clock moves on.
                               for (int round = 0; round < 1000; ++round) {
                                   if (pollIo(100000) + fireDueTimers() == 0) break;
                               }
                           }});
    }
}

RunLoop::~RunLoop() {
    {
        // From here on workers' posts go nowhere, before the io_context they would reach goes.
        std::lock_guard lock(m_posterState->mutex);
        m_posterState->loop = nullptr;
    }
    if (auto* manual = manualClock()) manual->clearDriver();
    // Drops the pending callbacks, and whatever they captured, while the loop still exists.
    m_timers.clear();
    // Restores the previous loop only if this one is still current, as with loops made and
    // destroyed in nested order.
    if (t_current == this) t_current = m_previous;
}

RunLoop& RunLoop::current() {
    assert(t_current && "no RunLoop on this thread");
    return *t_current;
}

RunLoop* RunLoop::currentOrNull() {
    return t_current;
}

ManualClock* RunLoop::manualClock() {
    return m_clock->isManual() ? static_cast<ManualClock*>(m_clock.get()) : nullptr;
}

void RunLoop::post(std::function<void()> fn) {
    asio::post(m_io, std::move(fn));
}

TimerHandle RunLoop::after(Duration delay, std::function<void()> fn) {
    return schedule(delay, Duration::zero(), std::move(fn));
}

TimerHandle RunLoop::every(Duration interval, std::function<void()> fn) {
    return schedule(interval, std::max(interval, kMinimumInterval), std::move(fn));
}

// A negative delay counts as zero, so after(-5 ms) is due at once. The sequence number breaks ties
// between equal deadlines, and an interval of zero marks a one-shot.
TimerHandle RunLoop::schedule(Duration delay, Duration interval, std::function<void()> fn) {
    auto state = std::make_shared<TimerHandle::State>();
    state->repeating = interval > Duration::zero();
    const TimePoint when = now() + std::max(delay, Duration::zero());
    m_timers.emplace(std::make_pair(when, m_seq++), Entry{std::move(fn), state, interval});
    return TimerHandle(state);
}

TimePoint RunLoop::nextDeadline() const {
    // Cancelled entries still count here; firing them is a no-op, which keeps this const and cheap.
    return m_timers.empty() ? TimePoint::max() : m_timers.begin()->first.first;
}

// Each due node is taken out of the map before its callback runs, so callbacks may schedule or
// cancel timers without disturbing the loop over the map.
std::size_t RunLoop::fireDueTimers() {
    std::size_t fired = 0;
    const TimePoint limit = now();
    while (!m_timers.empty() && m_timers.begin()->first.first <= limit) {
        auto node = m_timers.extract(m_timers.begin());
        Entry& entry = node.mapped();
        // A cancelled entry is discarded here, and its callback is released with the node.
        if (entry.state->cancelled) continue;
        if (entry.interval > Duration::zero()) {
            // Re-arm before running so the callback may cancel its own repetition.
            TimePoint next = node.key().first + entry.interval;
            // Example: 100 ms interval, due at 1000 ms, fired at 1350 ms. On a steady clock the
            // next beat is 1450. On a manual clock it stays 1100 and fires again in this pass,
            // then 1200 and 1300.
            if (next <= limit && !m_clock->isManual()) next = limit + entry.interval; // skip missed beats
            node.key() = {next, m_seq++};
            // Copied because moving the node back into the map leaves entry unusable.
            auto fn = entry.fn;
            m_timers.insert(std::move(node));
            fn();
        } else {
            // Marked before the call, so active() is already false inside the callback.
            entry.state->fired = true;
            entry.fn();
        }
        ++fired;
    }
    return fired;
}

std::size_t RunLoop::pollIo(std::size_t maxSteps) {
    std::size_t ran = 0;
    // The io_context stops once it runs out of work; without a restart poll_one would do nothing.
    if (m_io.stopped()) m_io.restart();
    while (ran < maxSteps && m_io.poll_one() > 0)
        ++ran;
    return ran;
}

std::size_t RunLoop::runOnce() {
    return pollIo(100000) + fireDueTimers();
}

std::size_t RunLoop::runUntilIdle(std::size_t maxSteps) {
    std::size_t total = 0;
    while (total < maxSteps) {
        const std::size_t ran = pollIo(maxSteps - total) + fireDueTimers();
        if (ran == 0) break;
        total += ran;
    }
    return total;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, Duration timeout) {
    const auto realDeadline = std::chrono::steady_clock::now() + timeout;
    // Cleared so that a stop() from an earlier run does not end this one at once.
    m_stopped = false;
    // Keeps run_one_for() waiting for work posted from other threads instead of returning at once.
    auto guard = asio::make_work_guard(m_io);
    while (!pred()) {
        if (m_stopped) break;
        const auto realNow = std::chrono::steady_clock::now();
        if (realNow >= realDeadline) break;
        // While work keeps arriving the loop goes straight on, and it blocks only when a pass did
        // nothing.
        if (runOnce() > 0) continue;
        // Nothing ready: wait for I/O, but no longer than the next timer (on a real clock)
        // or the overall deadline.
        Duration wait = std::min<Duration>(kIoSlice, realDeadline - realNow);
        // On a manual clock waiting never makes a timer due, so only the slice and the real
        // deadline bound the wait.
        if (!m_clock->isManual()) {
            const TimePoint next = nextDeadline();
            if (next != TimePoint::max())
                wait = std::min<Duration>(wait, std::max(Duration::zero(), next - now()));
        }
        if (m_io.stopped()) m_io.restart();
        m_io.run_one_for(wait);
    }
    // Evaluated again, so false means the deadline passed or stop() was called first.
    return pred();
}

void RunLoop::run() {
    m_stopped = false;
    auto guard = asio::make_work_guard(m_io);
    while (!m_stopped) {
        if (m_io.stopped()) m_io.restart();
        while (!m_stopped && m_io.poll_one() > 0) {
        }
        if (m_stopped) break;
        fireDueTimers();
        if (m_stopped) break;
        // With no timer pending, a wait still returns within 250 ms and checks the stop flag
        // again.
        Duration wait = std::chrono::milliseconds(250);
        const TimePoint next = nextDeadline();
        if (next != TimePoint::max())
            wait = std::min<Duration>(wait, std::max(Duration::zero(), next - now()));
        if (m_io.stopped()) m_io.restart();
        m_io.run_one_for(wait);
    }
}

void RunLoop::stop() {
    m_stopped = true;
    post([] {}); // wake a blocking wait
}

void RunLoop::advance(Duration d) {
    auto* manual = manualClock();
    assert(manual && "advance() needs a manual clock");
    manual->advance(d);
}

} // namespace core
