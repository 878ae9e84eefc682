#include "standin/LoginThrottle.h"

namespace standin {

void LoginThrottle::setMaxFailures(const std::string& keyPrefix, int maxFailures) {
    std::lock_guard lock(m_mutex);
    m_maxFailuresByPrefix[keyPrefix] = maxFailures;
}

int LoginThrottle::maxFailuresOf(const std::string& key) const {
    for (const auto& [prefix, most] : m_maxFailuresByPrefix)
        if (key.compare(0, prefix.size(), prefix) == 0) return most;
    return m_maxFailures;
}

bool LoginThrottle::isLocked(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(key);
    if (it == m_keys.end() || it->second.failures < maxFailuresOf(key)) return false;
    if (m_now() < it->second.lockedUntil) return true;
    // The lock has run out: a fresh count of tries.
    m_keys.erase(it);
    return false;
}

void LoginThrottle::failed(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const auto now = m_now();
    // Guesses spread out beyond the lock time cost as much time as a lock would: a new run.
    std::erase_if(m_keys, [&](const auto& entry) {
        const State& s = entry.second;
        return s.failures < maxFailuresOf(entry.first) ? now - s.firstFailure >= m_lockTime
                                                       : now >= s.lockedUntil;
    });
    const int most = maxFailuresOf(key);
    State& s = m_keys[key];
    // A try refused by a lock is no new miss: counting it would start the lock again, and keep
    // out for good whoever tries again before it has run out.
    if (s.failures >= most) return;
    if (s.failures == 0) s.firstFailure = now;
    if (++s.failures >= most) s.lockedUntil = now + m_lockTime;
}

void LoginThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(m_mutex);
    m_keys.erase(key);
}

} // namespace standin
