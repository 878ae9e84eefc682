#pragma once

#include "platform/core/RunLoop.h"

#include <functional>
#include <memory>

namespace core {

// A timer in the platform's sense: scheduled on the current run loop, one-shot or
// repeating, with its target held weakly. When the target is gone the timer does
// nothing and invalidates itself. The loop keeps the timer alive while it is valid;
// the owner keeps the returned pointer to invalidate() it.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(Duration interval, bool repeats, std::weak_ptr<void> target,
                                            Callback callback);
    ~Timer();

    void invalidate();
    bool isValid() const { return m_valid; }
    // Fires now, out of schedule; a one-shot timer is invalidated by it.
    void fire();
    Duration interval() const { return m_interval; }

private:
    Timer(Duration interval, bool repeats, std::weak_ptr<void> target, Callback callback);
    void onTick();

    Duration m_interval;
    bool m_repeats;
    bool m_valid = true;
    std::weak_ptr<void> m_target;
    Callback m_callback;
    TimerHandle m_handle;
    std::shared_ptr<Timer> m_selfWhileScheduled;
};

// Delayed calls that their target can cancel as a group ("cancel previous perform
// requests"). The call is skipped when the target is gone.
void performAfter(const std::shared_ptr<void>& target, Duration delay, std::function<void()> fn);
void cancelPreviousPerformRequests(const void* target);

} // namespace core
