#pragma once

// The time of the stand-in's locks, SMS codes and bounds in tests: the steady clock moved on by
// what the test says, so that a test of a minute's or a day's limit waits for nothing. The
// stand-in reads it on its listeners' threads.

#include "standin/LimitClock.h"

#include <atomic>
#include <chrono>

namespace test_support {

class StandinClock {
public:
    // What the stand-in's settings take ("now"); it reads this clock, which must outlive it.
    standin::LimitClock function() {
        return [this] { return std::chrono::steady_clock::now() + std::chrono::seconds(m_ahead.load()); };
    }
    void advance(std::chrono::seconds by) { m_ahead += by.count(); }

private:
    std::atomic<std::int64_t> m_ahead{0};
};

} // namespace test_support
