/*
 * Gesture recognizers that turn touches delivered by the window into state changes. Each subclass
 * override first calls the base handler, which records the last touch and marks the recognizer
 * engaged, and then moves the state through setState. setState may hold a Began or Ended back
 * while a required recognizer can still recognize. It runs the target actions and the state
 * observer, and on a final state or Began it tells dependents, which then apply or drop what they
 * held. Taps and long presses use run-loop timers that hold the recognizer only weakly.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

#include <cmath>

namespace ui {

namespace {
constexpr double kTapSlop = 10;            // points a tap may move
constexpr double kMultiTapInterval = 0.35; // seconds between the taps of a double tap
// Pan begins only when the distance is strictly more than this: a move of exactly 10 points does
// not begin it.
constexpr double kPanThreshold = 10;

double distance(graphics::Point a, graphics::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
    // The raw pointer is taken now so that removeTarget can match the entry after the target has
    // died; a target already expired gets a null key.
    const void* key = target.lock().get();
    m_targets.push_back({std::move(target), key, true, std::move(action)});
}

void GestureRecognizer::addAction(Action action) {
    // Entries without a target have hasTarget false, so removeTarget never removes them.
    m_targets.push_back({{}, nullptr, false, std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target) {
    std::erase_if(m_targets, [&](const Target& t) { return t.hasTarget && t.key == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    // Setting the same value returns early, so disabling twice does not cancel twice.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!enabled) {
        // Only a continuous gesture in progress reports Cancelled to its actions; reset then
        // returns the recognizer to Possible.
        if (m_state == GestureState::Began || m_state == GestureState::Changed)
            setState(GestureState::Cancelled);
        // reset is virtual, so subclasses also cancel their timers here.
        reset();
    }
}

graphics::Point GestureRecognizer::locationInView(const View* v) const {
    // Before any touch this is the origin, whatever v is.
    return m_hasTouch ? m_lastTouch.locationInView(v) : graphics::Point{};
}

void GestureRecognizer::rememberTouch(const Touches& touches) {
    // Engaged is set even for an empty touch list; waitsForFailure reads it on the recognizer
    // being waited for.
    m_engaged = true;
    if (touches.empty()) return;
    m_lastTouch = touches.front();
    m_hasTouch = true;
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // A null recognizer or this one is ignored; a later call replaces the recognizer waited for.
    if (!other || other.get() == this) return;
    m_requiredToFail = other;
    other->m_dependents.push_back(weak_from_this());
}

bool GestureRecognizer::waitsForFailure() const {
    auto other = m_requiredToFail.lock();
    // Holds back only while the other exists, has seen touches since its reset, and is still
    // Possible. A double tap that got no touch never holds a single tap.
    return other && other->m_engaged && other->m_state == GestureState::Possible;
}

void GestureRecognizer::requiredRecognizerEnded(GestureState otherState) {
    // Does nothing unless a state is being held.
    if (!m_deferred) return;
    const GestureState held = *m_deferred;
    m_deferred.reset();
    // If the other failed, the held state applies (the single tap's Ended). If the other began,
    // ended or was cancelled, this recognizer fails. The held state is applied through setState,
    // which no longer defers because the other has left Possible.
    setState(otherState == GestureState::Failed ? held : GestureState::Failed);
}

void GestureRecognizer::touchesBegan(const Touches& t) {
    rememberTouch(t);
}
void GestureRecognizer::touchesMoved(const Touches& t) {
    rememberTouch(t);
}
void GestureRecognizer::touchesEnded(const Touches& t) {
    rememberTouch(t);
}
void GestureRecognizer::touchesCancelled(const Touches& t) {
    rememberTouch(t);
}

void GestureRecognizer::reset() {
    m_state = GestureState::Possible;
    m_engaged = false;
    m_deferred.reset();
}

void GestureRecognizer::setState(GestureState state) {
    // Only Began and Ended are held; Changed, Cancelled and Failed go through at once.
    if ((state == GestureState::Began || state == GestureState::Ended) && waitsForFailure()) {
        m_deferred = state;
        return;
    }
    // A state that goes through drops any state still held.
    m_deferred.reset();
    m_state = state;
    // Keeps this recognizer (and its view) alive while actions run: an action may remove it.
    auto self = shared_from_this();
    if (state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended ||
        state == GestureState::Cancelled) {
        // Iterates over a copy, so an action may add or remove targets.
        auto targets = m_targets;
        for (auto& t : targets) {
            if (!t.hasTarget) {
                t.action(*this);
            } else if (auto alive = t.target.lock()) {
                t.action(*this);
            }
        }
    }
    if (m_stateObserver) m_stateObserver(*this);
    // Dependents hear of Began, Ended, Cancelled and Failed, never of Changed or Possible.
    if (state != GestureState::Changed && state != GestureState::Possible) {
        std::erase_if(m_dependents, [](const auto& d) { return d.expired(); });
        // Iterates over a copy because a dependent's setState may run code that changes this list.
        for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(m_dependents))
            if (auto dependent = weak.lock()) dependent->requiredRecognizerEnded(state);
    }
}

// --- Tap

void TapGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    // A new touch cancels the pending multi-tap timeout, so the second tap of a double tap is not
    // failed mid-press.
    m_timeout.cancel();
    if (state() != GestureState::Possible || touches.empty()) return;
    m_start = touches.front().windowLocation;
}

void TapGestureRecognizer::touchesMoved(const Touches& touches) {
    GestureRecognizer::touchesMoved(touches);
    // Moving more than kTapSlop (10 points) from where the touch went down fails the tap.
    if (state() == GestureState::Possible && !touches.empty() &&
        distance(touches.front().windowLocation, m_start) > kTapSlop)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() != GestureState::Possible) return;
    // With 2 taps required, the first lift makes m_taps 1 and starts the timeout; the second lift
    // makes it 2 and ends the gesture. reset sets the count back to 0.
    if (++m_taps >= m_tapsRequired) {
        setState(GestureState::Ended);
        return;
    }
    // Waits for the next tap; none in time means this was not the gesture.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // If no new touch cancels this within 0.35 s of the lift, the tap fails.
    m_timeout = core::RunLoop::current().after(core::seconds(kMultiTapInterval), [weak] {
        auto self = weak.lock();
        if (self && self->state() == GestureState::Possible) {
            // The cast is needed because the protected setState may not be called through a
            // base-class reference from here.
            static_cast<TapGestureRecognizer&>(*self).setState(GestureState::Failed);
            // The reset returns the recognizer to Possible with zero taps, ready for the next
            // touch.
            self->reset();
        }
    });
}

void TapGestureRecognizer::touchesCancelled(const Touches& touches) {
    GestureRecognizer::touchesCancelled(touches);
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    m_taps = 0;
    // Stops a pending timeout so it cannot fail a recognizer that has already started over.
    m_timeout.cancel();
}

// --- Long press

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    // The timer callback holds only a weak pointer; cancelling here stops it from being scheduled
    // any further.
    m_timer.cancel();
}

void LongPressGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    if (state() != GestureState::Possible || touches.empty()) return;
    m_start = touches.front().windowLocation;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer.cancel();
    // After minimumPressDuration (0.5 s by default) the gesture begins, but only if it is still
    // Possible and enabled.
    m_timer = core::RunLoop::current().after(core::seconds(m_minimumPressDuration), [weak] {
        auto self = weak.lock();
        if (self && self->state() == GestureState::Possible && self->isEnabled())
            static_cast<LongPressGestureRecognizer&>(*self).setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches) {
    GestureRecognizer::touchesMoved(touches);
    if (touches.empty()) return;
    if (state() == GestureState::Possible) {
        // Moving beyond allowableMovement before the timer fires fails the press.
        if (distance(touches.front().windowLocation, m_start) > m_allowableMovement) {
            m_timer.cancel();
            setState(GestureState::Failed);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        // Once begun, every move reports Changed with no distance limit.
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    // Cancelling here means a lift before the duration can never begin the press later.
    m_timer.cancel();
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const Touches& touches) {
    GestureRecognizer::touchesCancelled(touches);
    m_timer.cancel();
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
    m_timer.cancel();
}

// --- Pan

graphics::Point PanGestureRecognizer::translationInView(const View* v) const {
    const Touch* t = lastTouch();
    if (!t) return {};
    // convertPointFrom with a null view maps window coordinates into v; a null v keeps window
    // coordinates.
    const graphics::Point now = v ? v->convertPointFrom(t->windowLocation, nullptr) : t->windowLocation;
    const graphics::Point start = v ? v->convertPointFrom(m_start, nullptr) : m_start;
    return {now.x - start.x, now.y - start.y};
}

void PanGestureRecognizer::setTranslation(graphics::Point translation, const View* v) {
    const Touch* t = lastTouch();
    if (!t) return;
    const graphics::Point now = v ? v->convertPointFrom(t->windowLocation, nullptr) : t->windowLocation;
    const graphics::Point start{now.x - translation.x, now.y - translation.y};
    // Moves the start so that translationInView(v) now returns translation. With the touch at
    // (100,50) in v and translation (0,0), the start becomes (100,50), and a move to (110,50) then
    // gives (10,0).
    m_start = v ? v->convertPoint(start, nullptr) : start;
}

graphics::Point PanGestureRecognizer::velocityInView(const View* v) const {
    const Touch* t = lastTouch();
    // With no touch, or a zero interval (before the first move), the velocity is zero.
    if (!t || m_lastInterval <= 0) return {};
    graphics::Point now = t->windowLocation, prev = m_previous;
    if (v) {
        now = v->convertPointFrom(now, nullptr);
        prev = v->convertPointFrom(prev, nullptr);
    }
    // Moving 20 points over 0.05 s gives 400 points per second.
    return {(now.x - prev.x) / m_lastInterval, (now.y - prev.y) / m_lastInterval};
}

void PanGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    if (state() != GestureState::Possible || touches.empty()) return;
    m_start = m_previous = touches.front().windowLocation;
    m_lastInterval = 0;
}

void PanGestureRecognizer::touchesMoved(const Touches& touches) {
    // The time and place of the previous touch must be read before the base handler overwrites the
    // last touch.
    const core::TimePoint previousTime = lastTouch() ? lastTouch()->timestamp : core::TimePoint{};
    m_previous = lastTouch() ? lastTouch()->windowLocation : m_start;
    GestureRecognizer::touchesMoved(touches);
    if (touches.empty()) return;
    // The interval is the time between this move and the touch before it.
    m_lastInterval = core::toSeconds(touches.front().timestamp - previousTime);
    if (state() == GestureState::Possible) {
        // The pan begins only when the distance from the touch-down point is strictly over 10; a
        // move to (8,6) from the origin is exactly 10 and does not begin it.
        if (distance(touches.front().windowLocation, m_start) > kPanThreshold) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const Touches& touches) {
    GestureRecognizer::touchesCancelled(touches);
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // m_start is not cleared; the next touchesBegan sets it again.
    m_lastInterval = 0;
}

} // namespace ui
