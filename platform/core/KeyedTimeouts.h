#pragma once

#include "platform/core/RunLoop.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace core {

// One-shot time-outs by key on the current run loop, such as one per message being sent:
// arming a key that runs already keeps the running one, so that showing the same thing
// again counts from its first showing. A time-out that ends is forgotten before its call
// runs. The owner keeps this object; destroying it cancels every time-out. Main thread only.
class KeyedTimeouts {
public:
    KeyedTimeouts() = default;
    ~KeyedTimeouts();
    KeyedTimeouts(const KeyedTimeouts&) = delete;
    KeyedTimeouts& operator=(const KeyedTimeouts&) = delete;

    // Calls fn once after delay; false (and nothing new) when the key is armed already.
    bool arm(const std::string& key, Duration delay, std::function<void()> fn);
    // False when nothing ran for the key.
    bool cancel(const std::string& key);
    void cancelAll();
    bool isPending(const std::string& key) const { return m_pending.count(key) != 0; }
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    std::map<std::string, TimerHandle> m_pending;
};

} // namespace core
