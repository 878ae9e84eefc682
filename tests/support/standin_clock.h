#pragma once

// The time of the stand-in's locks, SMS codes and bounds in tests: the steady clock moved on by
// what the test says, so that a test of a minute's or a day's limit waits for nothing. The
// stand-in reads it on its listeners' threads; what it holds lives as long as the stand-in needs.

#include "standin/LimitClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace test_support {

class StandinClock {
public:
    // What the stand-in's settings take ("now").
    standin::LimitClock function() const {
        return [ahead = m_ahead] {
            return std::chrono::steady_clock::now() + std::chrono::seconds(ahead->load());
        };
    }
    void advance(std::chrono::seconds by) { *m_ahead += by.count(); }

private:
    std::shared_ptr<std::atomic<std::int64_t>> m_ahead = std::make_shared<std::atomic<std::int64_t>>(0);
};

} // namespace test_support
