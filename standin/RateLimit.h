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

// How much may happen per key (an address, a user): at most `most` within each window, counted
// over the window's length back from now. An event counts one, or what it weighs (the bytes of
// an upload). Thread-safe: the listeners' workers share it.
class RateLimit {
public:
    struct Window {
        std::size_t most;
        std::chrono::seconds length;
    };

    explicit RateLimit(std::vector<Window> windows, LimitClock now = std::chrono::steady_clock::now);

    // Counts an event of the key weighing `amount`, unless it would take one of the key's windows
    // past its most: then nothing is counted and the index of the first such window is given.
    std::optional<std::size_t> take(const std::string& key, std::size_t amount = 1);
    // The first window of the key that is full now (one more event would pass its most), if
    // any; nothing is counted.
    std::optional<std::size_t> full(const std::string& key);
    // Takes back the key's latest event of this amount, if it is still counted: what it stood
    // for did not happen after all (a message the full disk did not keep).
    void giveBack(const std::string& key, std::size_t amount = 1);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Event {
        TimePoint at;
        std::size_t amount;
    };
    struct Events {
        std::deque<Event> list; // oldest first
        std::size_t sum = 0;    // of their amounts: what the longest window holds
    };
    // Drops what has left every window, for every key.
    void forget(TimePoint now);
    std::optional<std::size_t> fullAt(const std::string& key, TimePoint now, std::size_t amount);

    std::vector<Window> m_windows;
    std::chrono::seconds m_longest{};
    LimitClock m_now;
    std::mutex m_mutex;
    // Each key's events within the longest window; a key goes when its last event has left
    // every window.
    std::map<std::string, Events> m_events;
};

} // namespace standin
