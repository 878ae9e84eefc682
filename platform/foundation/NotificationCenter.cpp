#include "platform/foundation/NotificationCenter.h"

#include "platform/core/RunLoop.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    return of(core::RunLoop::current());
}

NotificationCenter& NotificationCenter::of(core::RunLoop& loop) {
    return loop.local<NotificationCenter>();
}

template <class Pred> void NotificationCenter::removeWhere(Pred pred) {
    // What the removed handlers hold ends after the list is whole again: its end may remove
    // observers in turn.
    std::vector<std::shared_ptr<Observer>> removed;
    for (auto& o : m_observers)
        if (pred(*o)) {
            o->removed = true; // a delivery in progress holds its own copy of the list
            removed.push_back(o);
        }
    std::erase_if(m_observers, [](const auto& o) { return o->removed; });
}

void NotificationCenter::addObserver(const std::shared_ptr<void>& owner, std::string name, Handler handler,
                                     const void* sender) {
    // Observers whose owner has gone go here as well as at a post of their name: under a name
    // seldom posted they would pile up with every owner that ends (a session's screens), and
    // every post walks them all.
    removeWhere([](const Observer& o) { return o.owner.expired(); });
    m_observers.push_back(std::make_shared<Observer>(
        Observer{m_nextId++, owner.get(), owner, std::move(name), sender, std::move(handler)}));
}

void NotificationCenter::removeObserver(const void* owner) {
    removeWhere([&](const Observer& o) { return o.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    removeWhere([&](const Observer& o) { return o.ownerKey == owner && o.name == name; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name, const void* sender) {
    removeWhere(
        [&](const Observer& o) { return o.ownerKey == owner && o.name == name && o.sender == sender; });
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Observer>> targets;
    for (const auto& o : m_observers)
        if (o->name == notification.name && (!o->sender || o->sender == notification.sender))
            targets.push_back(o);
    bool sawGone = false;
    for (const auto& o : targets) {
        if (o->removed) continue;
        auto owner = o->owner.lock();
        if (!owner) {
            o->removed = true;
            sawGone = true;
            continue;
        }
        auto handler = o->handler; // the handler may remove itself
        handler(notification);
    }
    if (sawGone) std::erase_if(m_observers, [](const auto& o) { return o->removed; });
}

void NotificationCenter::post(std::string name, foundation::Value object, foundation::Value userInfo,
                              const void* sender) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo), sender});
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(m_observers.begin(), m_observers.end(), [&](const auto& o) {
        return o->name == name && !o->removed && !o->owner.expired();
    }));
}

} // namespace foundation
