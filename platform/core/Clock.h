#pragma once

#include <chrono>
#include <functional>

namespace core {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;

inline constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
inline double toSeconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

// Where the run loop takes its time from. Programs use the steady clock; tests use
// the manual clock so that time-outs fire exactly when the test says.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that moves only when told. The run loop it drives registers a hook so that
// advance() fires every timer that falls due on the way, in time order, including
// timers scheduled by those timers.
class ManualClock final : public Clock {
public:
    struct Driver {
        // The earliest pending deadline, or TimePoint::max() when none.
        std::function<TimePoint()> nextDeadline;
        // Runs posted work and every timer due at now().
        std::function<void()> runDue;
    };

    ManualClock();
    TimePoint now() const override { return m_now; }
    bool isManual() const override { return true; }

    void advance(Duration d);
    void setDriver(Driver driver) { m_driver = std::move(driver); }
    void clearDriver() { m_driver = {}; }

private:
    TimePoint m_now;
    Driver m_driver;
};

} // namespace core
