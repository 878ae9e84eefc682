#include "standin/RateLimit.h"

#include <algorithm>
#include <iterator>

namespace standin {

RateLimit::RateLimit(std::vector<Window> windows, LimitClock now)
    : m_windows(std::move(windows)), m_now(std::move(now)) {
    for (const Window& w : m_windows)
        m_longest = std::max(m_longest, w.length);
}

std::optional<std::size_t> RateLimit::fullAt(const std::string& key, TimePoint now, std::size_t amount) {
    auto it = m_events.find(key);
    const std::deque<Event> none;
    const std::deque<Event>& events = it == m_events.end() ? none : it->second;
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        const TimePoint since = now - m_windows[i].length;
        std::size_t inWindow = 0;
        for (auto e = events.rbegin(); e != events.rend() && e->at > since; ++e)
            inWindow += e->amount;
        // Written so that no sum of amounts can wrap.
        if (amount > m_windows[i].most || inWindow > m_windows[i].most - amount) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> RateLimit::full(const std::string& key) {
    std::lock_guard lock(m_mutex);
    return fullAt(key, m_now(), 1);
}

std::optional<std::size_t> RateLimit::take(const std::string& key, std::size_t amount) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    // What has left every window counts no more, for any key.
    const TimePoint forgotten = now - m_longest;
    for (auto it = m_events.begin(); it != m_events.end();) {
        auto& events = it->second;
        while (!events.empty() && events.front().at <= forgotten)
            events.pop_front();
        it = events.empty() ? m_events.erase(it) : std::next(it);
    }
    if (auto window = fullAt(key, now, amount)) return window;
    m_events[key].push_back({now, amount});
    return std::nullopt;
}

} // namespace standin
