#include "platform/core/KeyedTimeouts.h"

namespace core {

KeyedTimeouts::~KeyedTimeouts() {
    cancelAll();
}

bool KeyedTimeouts::arm(const std::string& key, Duration delay, std::function<void()> fn) {
    if (isPending(key)) return false;
    // The handle is cancelled when this object goes, so the call never outlives it.
    m_pending[key] = RunLoop::current().after(delay, [this, key, fn = std::move(fn)] {
        m_pending.erase(key);
        fn();
    });
    return true;
}

bool KeyedTimeouts::cancel(const std::string& key) {
    auto it = m_pending.find(key);
    if (it == m_pending.end()) return false;
    it->second.cancel();
    m_pending.erase(it);
    return true;
}

void KeyedTimeouts::cancelAll() {
    for (auto& [key, handle] : m_pending)
        handle.cancel();
    m_pending.clear();
}

} // namespace core
