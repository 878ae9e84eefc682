#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class RunLoop;
}

namespace foundation {

struct Notification {
    std::string name;
    // The notification's object, when it is a value (an id, a text).
    foundation::Value object;
    foundation::Value userInfo;
    // Identity of the posting object, for observers that listen to one sender only.
    // Never dereferenced.
    const void* sender = nullptr;
};

// Synchronous notifications on the main thread, delivered in registration order.
// Observers are held weakly: an observer whose owner is gone is skipped and dropped.
// Removing observers while a post is being delivered is safe; a removed observer that
// has not been called yet in that post is not called.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // The center of the current run loop.
    static NotificationCenter& defaultCenter();
    // The center of a loop: one per loop, made on first use, gone with the loop.
    static NotificationCenter& of(core::RunLoop& loop);

    // sender, when given, limits the observer to posts from that object.
    void addObserver(const std::shared_ptr<void>& owner, std::string name, Handler handler,
                     const void* sender = nullptr);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);
    void removeObserver(const void* owner, const std::string& name, const void* sender);

    void post(const Notification& notification);
    void post(std::string name, foundation::Value object = {}, foundation::Value userInfo = {},
              const void* sender = nullptr);

    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        std::uint64_t id;
        const void* ownerKey;
        std::weak_ptr<void> owner;
        std::string name;
        const void* sender;
        Handler handler;
        bool removed = false;
    };
    template <class Pred> void removeWhere(Pred pred);

    std::vector<std::shared_ptr<Observer>> m_observers;
    std::uint64_t m_nextId = 0;
};

} // namespace foundation
