#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <type_traits>

namespace school {

// An observer that lasts as long as this object: keep it as a member of the observing
// object, and the observer ends with it (or with cancel()). Moving it keeps the observer.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> token) : m_token(std::move(token)) {}

    void cancel() { m_token.reset(); }
    bool active() const { return m_token != nullptr; }

private:
    // The centre holds its observers by a weak owner: this token.
    std::shared_ptr<void> m_token;
};

// Runs handler on each post of name while the returned subscription lives. sender, when
// given, limits it to posts from that object.
[[nodiscard]] inline Subscription subscribe(const char* name, foundation::NotificationCenter::Handler handler,
                                            const void* sender = nullptr) {
    auto token = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(token, name, std::move(handler), sender);
    return Subscription(std::move(token));
}

// Calls target's method on each post of name while both the target and the returned
// subscription live; the target (a shared or weak pointer) is held weakly. The method takes the notification,
// or nothing. sender, when given, limits it to posts from that object.
template <class T>
[[nodiscard]] Subscription observe(std::type_identity_t<std::weak_ptr<T>> target, const char* name,
                                   void (T::*method)(const foundation::Notification&),
                                   const void* sender = nullptr) {
    return subscribe(
        name,
        [target, method](const foundation::Notification& note) {
            if (auto t = target.lock()) ((*t).*method)(note);
        },
        sender);
}

template <class T>
[[nodiscard]] Subscription observe(std::type_identity_t<std::weak_ptr<T>> target, const char* name,
                                   void (T::*method)(), const void* sender = nullptr) {
    return subscribe(
        name,
        [target, method](const foundation::Notification&) {
            if (auto t = target.lock()) ((*t).*method)();
        },
        sender);
}

} // namespace school
