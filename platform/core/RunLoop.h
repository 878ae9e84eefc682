#pragma once

#include "platform/core/Clock.h"

#include <asio/io_context.hpp>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace core {

// A handle on a scheduled call. Copies share the call; cancel() from any copy stops it.
// Dropping the handle does not cancel: objects that own a timer keep its handle and
// cancel it when they go (see core::Timer for the owned form).
class TimerHandle {
public:
    TimerHandle() = default;
    void cancel();
    bool active() const;

private:
    friend class RunLoop;
    struct State {
        bool cancelled = false;
        bool fired = false;
        bool repeating = false;
    };
    explicit TimerHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// A way back to a run loop from another thread that stays safe when the loop ends first:
// post() then runs nothing and says so. Workers keep one of these, never the loop itself.
class LoopPoster {
public:
    LoopPoster() = default;
    // Runs fn on the loop's thread at its next turn; false when the loop has ended.
    bool post(std::function<void()> fn) const;

private:
    friend class RunLoop;
    struct State;
    explicit LoopPoster(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// The main thread's loop: an asio io_context for I/O and posted work, and a queue of
// timers measured on a Clock. Everything of the app runs inside it.
class RunLoop {
public:
    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop of the calling thread (the most recently created one still alive).
    static RunLoop& current();
    static RunLoop* currentOrNull();

    asio::io_context& io() { return m_io; }
    Clock& clock() { return *m_clock; }
    TimePoint now() const { return m_clock->now(); }
    // When the earliest timer is due (cancelled ones included until then); max() when none.
    TimePoint nextDeadline() const;
    // Non-null when the loop runs on a manual clock (tests).
    ManualClock* manualClock();
    // The loop's one object of T, made on first use with T's default constructor and
    // destroyed with the loop (after its timers, before its I/O): what a layer above keeps
    // once per loop, such as the notification center. Main thread only.
    template <class T> T& local();

    // Runs fn on the loop's thread at the next turn. Safe to call from any thread while the
    // loop lives; a worker that may outlive it posts through poster().
    void post(std::function<void()> fn);
    LoopPoster poster() const { return LoopPoster(m_posterState); }

    TimerHandle after(Duration delay, std::function<void()> fn);
    // Repeats every interval (at least one millisecond) until cancelled.
    TimerHandle every(Duration interval, std::function<void()> fn);

    // Runs what is ready now (posted work, I/O completions, due timers) without blocking.
    // Returns how many handlers ran.
    std::size_t runOnce();
    // Runs ready work until nothing is left, at most maxSteps handlers.
    std::size_t runUntilIdle(std::size_t maxSteps = 100000);
    // Runs the loop, waiting for I/O, until pred() holds or timeout of real time passes.
    // Returns pred().
    bool runUntil(const std::function<bool()>& pred, Duration timeout);
    // Runs until stop() (programs).
    void run();
    // Ends run() after the handler running now, also when called from another thread: a
    // loop busy with a backlog of ready work does not work through it first.
    void stop();

    // Shortcut for tests on a manual clock: advance the clock, firing due timers.
    void advance(Duration d);

private:
    struct Entry {
        std::function<void()> fn;
        std::shared_ptr<TimerHandle::State> state;
        Duration interval{};
    };
    TimerHandle schedule(Duration delay, Duration interval, std::function<void()> fn);
    std::size_t fireDueTimers();
    std::size_t pollIo(std::size_t maxSteps);

    std::shared_ptr<Clock> m_clock;
    asio::io_context m_io;
    struct Local {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::vector<Local> m_locals;
    std::multimap<std::pair<TimePoint, std::uint64_t>, Entry> m_timers;
    std::uint64_t m_seq = 0;
    std::atomic<bool> m_stopped = false;
    RunLoop* m_previous = nullptr;
    std::shared_ptr<LoopPoster::State> m_posterState;
};

template <class T> T& RunLoop::local() {
    for (const auto& l : m_locals)
        if (l.type == typeid(T)) return *static_cast<T*>(l.object.get());
    auto made = std::make_shared<T>();
    m_locals.push_back({typeid(T), made});
    return *made;
}

} // namespace core
