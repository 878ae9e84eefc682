/*
 * Runs platform timers and cancellable delayed calls on the current RunLoop. A Timer holds a
 * strong reference to itself while it is scheduled, and the loop's tick holds only a weak pointer
 * to it, so invalidate() is what ends a timer's life. performAfter keeps the handles of pending
 * calls in a per-thread map keyed by the target's address. cancelPreviousPerformRequests uses that
 * map to cancel every pending call of one target at once.
 */
#include "platform/core/Timer.h"

#include <unordered_map>
#include <vector>

namespace core {

std::shared_ptr<Timer> Timer::scheduled(Duration interval, bool repeats, std::weak_ptr<void> target,
                                        Callback callback) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(target), std::move(callback)));
    // This self-reference keeps the timer alive after the caller drops the returned pointer; only
    // invalidate() releases it.
    timer->m_selfWhileScheduled = timer;
    std::weak_ptr<Timer> weak = timer;
    // The tick captures a weak pointer, so a timer that is already destroyed turns the tick into a
    // no-op.
    auto tick = [weak] {
        if (auto strong = weak.lock()) strong->onTick();
    };
    auto& loop = RunLoop::current();
    timer->m_handle = repeats ? loop.every(interval, tick) : loop.after(interval, tick);
    return timer;
}

Timer::Timer(Duration interval, bool repeats, std::weak_ptr<void> target, Callback callback)
    : m_interval(interval), m_repeats(repeats), m_target(std::move(target)), m_callback(std::move(callback)) {
}

Timer::~Timer() {
    // Stops the loop's pending entry so no tick runs for a timer being destroyed.
    m_handle.cancel();
}

void Timer::invalidate() {
    if (!m_valid) return;
    m_valid = false;
    m_handle.cancel();
    // Clearing the callback also releases whatever the callback captured.
    m_callback = nullptr;
    auto self = std::move(m_selfWhileScheduled); // may release the last reference at scope end
}

void Timer::fire() {
    if (!m_valid) return;
    // Needed because invalidate(), called here or from inside the callback, drops the
    // self-reference, which could otherwise destroy the timer before fire() returns.
    auto keepAlive = shared_from_this();
    if (m_target.expired()) {
        invalidate();
        return;
    }
    auto callback = m_callback; // the callback may invalidate the timer
    if (callback) callback(*this);
    if (!m_repeats) invalidate();
}

void Timer::onTick() {
    fire();
}

namespace {
std::unordered_map<const void*, std::vector<TimerHandle>>& pendingByTarget() {
    static thread_local std::unordered_map<const void*, std::vector<TimerHandle>> map;
    return map;
}
} // namespace

void performAfter(const std::shared_ptr<void>& target, Duration delay, std::function<void()> fn) {
    const void* key = target.get();
    std::weak_ptr<void> weak = target;
    // Keyed by the raw address so cancellation works from a plain pointer; the map is
    // thread-local, so cancellation reaches only the calls scheduled on the same thread.
    auto& list = pendingByTarget()[key];
    // Drop handles of calls that already ran so the list does not grow without bound.
    std::erase_if(list, [](const TimerHandle& h) { return !h.active(); });
    list.push_back(RunLoop::current().after(delay, [weak, fn = std::move(fn)] {
        if (weak.lock()) fn();
    }));
}

void cancelPreviousPerformRequests(const void* target) {
    auto& map = pendingByTarget();
    auto it = map.find(target);
    if (it == map.end()) return;
    // Cancels every pending call of the target, then forgets the whole group.
    for (auto& handle : it->second)
        handle.cancel();
    map.erase(it);
}

} // namespace core
