/*
 * Turns touches into target-action dispatch. Each entry has an event mask, and
 * sendActionsForControlEvents runs the entries whose mask shares a bit with the events sent. The
 * touch handlers use only the first touch, keep the highlight in step with whether the finger is
 * inside, and call the subclass tracking hooks. Once an enclosing scroll view takes a drag, the
 * rest of that touch sequence is forwarded to it.
 */
#include "platform/ui/Control.h"

#include "platform/ui/ScrollView.h"

namespace ui {

namespace {
// How far outside its bounds a touch still counts as inside a control.
constexpr double kTouchSlop = 70;
} // namespace

Control::Control(const Rect& frame) : View(frame) {}

void Control::addTarget(std::weak_ptr<void> target, unsigned events, Action action) {
    // The raw address is recorded at registration because removeTarget matches by pointer, which
    // an expired weak reference can no longer give.
    const void* key = target.lock().get();
    m_actions.push_back({std::move(target), key, true, events, std::move(action)});
}

void Control::addTarget(std::weak_ptr<void> target, unsigned events, std::function<void()> action) {
    addTarget(std::move(target), events, Action([action = std::move(action)](Control&) { action(); }));
}

void Control::addAction(unsigned events, Action action) {
    m_actions.push_back({{}, nullptr, false, events, std::move(action)});
}

void Control::removeTarget(const void* target, unsigned events) {
    for (auto& e : m_actions)
        if ((target ? (e.hasTarget && e.key == target) : !e.hasTarget)) e.events &= ~events;
    std::erase_if(m_actions, [](const Entry& e) { return e.events == 0; });
}

std::size_t Control::actionCount(unsigned events) const {
    // Counts entries, not bits: one entry registered for two events counts once.
    std::size_t n = 0;
    for (auto& e : m_actions)
        if (e.events & events) ++n;
    return n;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Actions may add or remove actions, or release the control's last owner.
    auto self = sharedOrNull();
    // The loop iterates a copy, so actions that add or remove entries do not disturb it. An entry
    // removed during dispatch still runs in this round, while one added during dispatch does not.
    auto actions = m_actions;
    for (auto& e : actions) {
        if (!(e.events & events)) continue;
        if (!e.hasTarget) {
            e.action(*this);
        } else if (auto alive = e.target.lock()) {
            e.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    // Setting the same value returns early, so controlStateDidChange fires only on a real change.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    controlStateDidChange();
}

void Control::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    controlStateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    controlStateDidChange();
}

// Normal is zero and the other states are single bits, so highlighted plus selected gives 5.
unsigned Control::state() const {
    unsigned s = ControlState::Normal;
    if (m_highlighted) s |= ControlState::Highlighted;
    if (!m_enabled) s |= ControlState::Disabled;
    if (m_selected) s |= ControlState::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    m_hAlign = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    m_vAlign = a;
    setNeedsLayout();
}

void Control::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    if (!m_enabled) out.push_back("disabled");
    if (m_selected) out.push_back("selected");
    if (m_highlighted) out.push_back("highlighted");
}

bool Control::touchIsInside(const Touch& touch) const {
    const Point p = touch.locationInView(this);
    const Rect b = bounds();
    // Example: bounds of 100 by 40 at the origin accept points from (-70, -70) to (170, 110).
    return Rect(b.x() - kTouchSlop, b.y() - kTouchSlop, b.width() + 2 * kTouchSlop,
                b.height() + 2 * kTouchSlop)
        .contains(p);
}

void Control::touchesBegan(const Touches& touches) {
    m_dragTakenBy.reset();
    if (touches.empty()) return;
    auto self = sharedOrNull();
    const Touch& t = touches.front();
    m_touchDown = t;
    m_touchInside = true;
    // The hook's answer decides whether continueTracking and endTracking run later in this touch
    // sequence.
    m_tracking = beginTracking(t);
    setHighlighted(true);
    sendActionsForControlEvents(t.tapCount > 1 ? (ControlEvent::TouchDown | ControlEvent::TouchDownRepeat)
                                               : ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touches& touches) {
    if (auto scroll = m_dragTakenBy.lock()) {
        scroll->touchesMoved(touches);
        return;
    }
    if (touches.empty()) return;
    auto self = sharedOrNull();
    const Touch& t = touches.front();
    // A button in a row does not keep a finger that scrolls the list.
    const Point moved{t.windowLocation.x - m_touchDown.windowLocation.x,
                      t.windowLocation.y - m_touchDown.windowLocation.y};
    if (auto scroll = ScrollView::enclosing(*this); scroll && scroll->takesDrag(moved)) {
        // Order matters. The control first cancels itself (sending TouchCancel and turning the
        // highlight off) while m_dragTakenBy is still empty, because touchesCancelled forwards the
        // touch once it is set. The scroll view is then fed the original down touch and this move,
        // so it scrolls from where the finger went down.
        touchesCancelled(touches);
        m_dragTakenBy = scroll;
        scroll->touchesBegan({m_touchDown});
        scroll->touchesMoved(touches);
        return;
    }
    const bool wasInside = m_touchInside;
    m_touchInside = touchIsInside(t);
    // Once continueTracking returns false, tracking stays off and endTracking is skipped.
    if (m_tracking) m_tracking = continueTracking(t);
    setHighlighted(m_touchInside);
    unsigned events = m_touchInside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and exit bits are added only on the move that crosses the slop boundary.
    if (wasInside != m_touchInside)
        events |= m_touchInside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touches& touches) {
    if (auto scroll = m_dragTakenBy.lock()) {
        // Cleared before forwarding, so the next touch sequence starts with the control again.
        m_dragTakenBy.reset();
        scroll->touchesEnded(touches);
        return;
    }
    if (touches.empty()) return;
    auto self = sharedOrNull();
    const Touch& t = touches.front();
    m_touchInside = touchIsInside(t);
    if (m_tracking) endTracking(t);
    m_tracking = false;
    setHighlighted(false);
    // Inside is judged with the slop, so a lift up to 70 points outside the bounds still sends
    // TouchUpInside.
    sendActionsForControlEvents(m_touchInside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
    m_touchInside = false;
}

void Control::touchesCancelled(const Touches& touches) {
    if (auto scroll = m_dragTakenBy.lock()) {
        m_dragTakenBy.reset();
        scroll->touchesCancelled(touches);
        return;
    }
    auto self = sharedOrNull();
    if (m_tracking) cancelTracking();
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

} // namespace ui
