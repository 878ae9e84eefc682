#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace standin {

// Locks an account for a while after repeated wrong passwords, so that guessing costs time.
// While locked, even the right password is refused the way a wrong one is. Thread-safe: the
// security listener's workers share it.
class LoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    LoginThrottle(int maxFailures, std::chrono::seconds lockTime, Clock now = std::chrono::steady_clock::now)
        : m_maxFailures(maxFailures), m_lockTime(lockTime), m_now(std::move(now)) {}

    bool isLocked(const std::string& account);
    // A wrong password; the one that reaches the limit locks the account.
    void failed(const std::string& account);
    void succeeded(const std::string& account);

private:
    struct State {
        int failures = 0;
        std::chrono::steady_clock::time_point lockedUntil{};
    };
    int m_maxFailures;
    std::chrono::seconds m_lockTime;
    Clock m_now;
    std::mutex m_mutex;
    std::map<std::string, State> m_accounts; // only accounts that exist: bounded by the users
};

} // namespace standin
