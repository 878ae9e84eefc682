#pragma once

#include "standin/LimitClock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace standin {

// Locks a key (an account, an address, a user) for a while after a run of misses (wrong
// passwords, wrong activation codes), so that guessing costs time. A run is forgotten once the
// lock time has passed since its first miss without reaching the limit. While locked, even a
// right guess is refused. Thread-safe: the listeners' workers share it.
class LoginThrottle {
public:
    using Clock = LimitClock;
    // What a locked key's requests are answered with ("state"): the log-in's "account disabled",
    // so that the user learns that more than a typing slip is wrong, and a guesser learns
    // nothing of the guess.
    static constexpr int kLockedState = 11;

    LoginThrottle(int maxFailures, std::chrono::seconds lockTime, Clock now = std::chrono::steady_clock::now)
        : m_maxFailures(maxFailures), m_lockTime(lockTime), m_now(std::move(now)) {}

    // Keys that begin with the prefix ("address ") lock at their own run of misses instead: an
    // address that many people share misses more often than one number or one person does.
    void setMaxFailures(const std::string& keyPrefix, int maxFailures);

    bool isLocked(const std::string& key);
    // A miss; the one that reaches the limit locks the key. A miss while the key is locked
    // changes nothing.
    void failed(const std::string& key);
    // A right password starts the count again (guessed codes do not: one known code would
    // otherwise reset the count of every guess between).
    void succeeded(const std::string& key);

private:
    struct State {
        int failures = 0;
        std::chrono::steady_clock::time_point firstFailure{};
        std::chrono::steady_clock::time_point lockedUntil{};
    };
    // Under the lock.
    int maxFailuresOf(const std::string& key) const;

    int m_maxFailures;
    std::map<std::string, int> m_maxFailuresByPrefix;
    std::chrono::seconds m_lockTime;
    Clock m_now;
    std::mutex m_mutex;
    // Keys that missed lately; an entry goes when its lock or its run has run out.
    std::map<std::string, State> m_keys;
};

} // namespace standin
