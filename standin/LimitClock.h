#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace standin {

// Where the stand-in's limits, locks and code lifetimes read the time: the steady clock, or a
// clock a test moves on (so that no test of them sleeps). Called from every listener's threads.
using LimitClock = std::function<std::chrono::steady_clock::time_point()>;

// A limit clock the admin interface moves forward, so that a script run against the program
// passes a lock's five minutes or a code's ten without waiting for them. It only goes forward:
// a lock or a bound never lasts longer for it.
class MovableClock {
public:
    explicit MovableClock(LimitClock base) : m_base(std::move(base)) {}

    LimitClock function() const {
        return [base = m_base, ahead = m_ahead] { return base() + std::chrono::seconds(ahead->load()); };
    }
    // How far ahead of its base the clock is now.
    std::chrono::seconds advance(std::chrono::seconds by) {
        return std::chrono::seconds(*m_ahead += by.count());
    }

private:
    LimitClock m_base;
    std::shared_ptr<std::atomic<std::int64_t>> m_ahead = std::make_shared<std::atomic<std::int64_t>>(0);
};

} // namespace standin
