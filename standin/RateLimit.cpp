/*
 * Keeps, for each key, a time-ordered list of weighted events with their running sum, and decides
 * against several windows at once whether a new event fits. Each public call takes the mutex and
 * reads the clock once. It then drops, for every key, the events older than the longest window
 * (forget), and asks fullAt which window, if any, would overflow. take records the event only when
 * no window would overflow, and giveBack removes a recorded one. Because pruning uses the longest
 * window, the kept sum is always that window's count.
 */
#include "standin/RateLimit.h"

#include <algorithm>
#include <iterator>

namespace standin {

RateLimit::RateLimit(std::vector<Window> windows, LimitClock now)
    : m_windows(std::move(windows)), m_now(std::move(now)) {
    // With no windows m_longest stays zero. Each forget then drops every event, and fullAt finds
    // no window full.
    for (const Window& w : m_windows)
        m_longest = std::max(m_longest, w.length);
}

void RateLimit::forget(TimePoint now) {
    // For windows of 60 s and 3600 s, this cuts at now minus 3600 s. An event exactly on the cut
    // is dropped (<=), matching the strict "at > since" that fullAt uses for shorter windows.
    const TimePoint forgotten = now - m_longest;
    for (auto it = m_events.begin(); it != m_events.end();) {
        Events& events = it->second;
        while (!events.list.empty() && events.list.front().at <= forgotten) {
            events.sum -= events.list.front().amount;
            events.list.pop_front();
        }
        // Erasing emptied keys keeps the map to keys with live events; a key seen once and then
        // idle disappears.
        it = events.list.empty() ? m_events.erase(it) : std::next(it);
    }
}

std::optional<std::size_t> RateLimit::fullAt(const std::string& key, TimePoint now, std::size_t amount) {
    auto it = m_events.find(key);
    const Events none;
    // An unknown key reads as an empty list instead of going through operator[], so asking creates
    // no entry.
    const Events& events = it == m_events.end() ? none : it->second;
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        // The longest window holds every event kept, so its sum needs no walk: a bound of many
        // events a minute costs no more per event than one of few.
        std::size_t inWindow = events.sum;
        if (m_windows[i].length < m_longest) {
            const TimePoint since = now - m_windows[i].length;
            inWindow = 0;
            // Walks newest first and stops at the first event at or before the window's start;
            // this relies on the list being oldest first.
            for (auto e = events.list.rbegin(); e != events.list.rend() && e->at > since; ++e)
                inWindow += e->amount;
        }
        // Written so that no sum of amounts can wrap.
        if (amount > m_windows[i].most || inWindow > m_windows[i].most - amount) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> RateLimit::full(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    forget(now);
    // full asks with a weight of one, so a window counts as full when one more unit event would
    // not fit.
    return fullAt(key, now, 1);
}

std::optional<std::size_t> RateLimit::take(const std::string& key, std::size_t amount) {
    std::lock_guard lock(m_mutex);
    const TimePoint now = m_now();
    forget(now);
    // A refused event is not recorded, so repeated refused attempts neither extend nor deepen the
    // limit.
    if (auto window = fullAt(key, now, amount)) return window;
    Events& events = m_events[key];
    events.list.push_back({now, amount});
    events.sum += amount;
    return std::nullopt;
}

void RateLimit::giveBack(const std::string& key, std::size_t amount) {
    std::lock_guard lock(m_mutex);
    auto it = m_events.find(key);
    if (it == m_events.end()) return;
    Events& events = it->second;
    // Searches newest first for an event of exactly this amount. When the event was already
    // forgotten or never matched, nothing changes.
    for (auto e = events.list.rbegin(); e != events.list.rend(); ++e) {
        if (e->amount != amount) continue;
        events.sum -= e->amount;
        // std::next(e).base() is the forward iterator to the same element that e points to.
        events.list.erase(std::next(e).base());
        break;
    }
    // Drops the key once empty, as forget does; giveBack does not prune by time itself.
    if (events.list.empty()) m_events.erase(it);
}

} // namespace standin
