#include "standin/RateLimit.h"

#include <algorithm>
#include <iterator>

namespace standin {

RateLimit::RateLimit(std::vector<Window> windows, LimitClock now)
    : m_windows(std::move(windows)), m_now(std::move(now)) {
    for (const Window& w : m_windows)
        m_longest = std::max(m_longest, w.length);
}

std::optional<std::size_t> RateLimit::fullAt(const std::string& key, TimePoint now) {
    auto it = m_events.find(key);
    if (it == m_events.end()) return std::nullopt;
    const std::deque<TimePoint>& events = it->second;
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        const TimePoint since = now - m_windows[i].length;
        const auto inWindow = static_cast<std::size_t>(
            std::count_if(events.rbegin(), events.rend(), [since](TimePoint t) { return t > since; }));
        if (inWindow >= m_windows[i].most) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> RateLimit::full(const std::string& key) {
    std::lock_guard lock(m_mutex);
    return fullAt(key, m_now());
}

std::optional<std::size_t> RateLimit::take(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    // What has left every window counts no more, for any key.
    const TimePoint forgotten = now - m_longest;
    for (auto it = m_events.begin(); it != m_events.end();) {
        auto& events = it->second;
        while (!events.empty() && events.front() <= forgotten)
            events.pop_front();
        it = events.empty() ? m_events.erase(it) : std::next(it);
    }
    if (auto window = fullAt(key, now)) return window;
    m_events[key].push_back(now);
    return std::nullopt;
}

} // namespace standin
