#pragma once

#include "standin/LimitClock.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// How often something may happen per key (an address, a user): at most `most` times within
// each window, counted over the window's length back from now. Thread-safe: the listeners'
// workers share it.
class RateLimit {
public:
    struct Window {
        std::size_t most;
        std::chrono::seconds length;
    };

    explicit RateLimit(std::vector<Window> windows, LimitClock now = std::chrono::steady_clock::now);

    // Counts one event of the key, unless one of its windows is full: then nothing is counted
    // and the index of the first full window is given.
    std::optional<std::size_t> take(const std::string& key);
    // The first window of the key that is full now, if any; nothing is counted.
    std::optional<std::size_t> full(const std::string& key);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    std::optional<std::size_t> fullAt(const std::string& key, TimePoint now);

    std::vector<Window> m_windows;
    std::chrono::seconds m_longest{};
    LimitClock m_now;
    std::mutex m_mutex;
    // The times of each key's events within the longest window, oldest first; a key goes when
    // its last event has left every window.
    std::map<std::string, std::deque<TimePoint>> m_events;
};

} // namespace standin
