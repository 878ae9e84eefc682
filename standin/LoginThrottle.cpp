#include "standin/LoginThrottle.h"

namespace standin {

bool LoginThrottle::isLocked(const std::string& account) {
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(account);
    if (it == m_accounts.end() || it->second.failures < m_maxFailures) return false;
    if (m_now() < it->second.lockedUntil) return true;
    // The lock has run out: a fresh count of tries.
    m_accounts.erase(it);
    return false;
}

void LoginThrottle::failed(const std::string& account) {
    std::lock_guard lock(m_mutex);
    State& s = m_accounts[account];
    if (++s.failures >= m_maxFailures) s.lockedUntil = m_now() + m_lockTime;
}

void LoginThrottle::succeeded(const std::string& account) {
    std::lock_guard lock(m_mutex);
    m_accounts.erase(account);
}

} // namespace standin
