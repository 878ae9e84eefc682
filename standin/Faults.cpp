/*
 * Holds the admin's pending HTTP faults under one mutex and counts each down as requests for its
 * path take it. It also lets delay waits end early at shutdown.
 */
#include "standin/Faults.h"

#include <chrono>

namespace standin {

void Faults::add(HttpFault fault) {
    std::lock_guard lock(m_mutex);
    if (fault.count > 0) m_faults.push_back(std::move(fault));
}

std::optional<HttpFault> Faults::take(const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->path != path) continue;
        HttpFault out = *it;
        // The copy returned keeps the count from before the decrement.
        if (--it->count <= 0) m_faults.erase(it);
        return out;
    }
    return std::nullopt;
}

void Faults::clear() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

bool Faults::wait(int seconds) {
    std::unique_lock lock(m_mutex);
    // Returns true only when the whole delay passed without shutdown.
    return !m_stopped.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_shutdown; });
}

void Faults::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
    }
    m_stopped.notify_all();
}

} // namespace standin
