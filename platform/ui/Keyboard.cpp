/*
 * Raises and lowers the simulated keyboard. show and hide record visibility and the owning
 * responder, then post sends both frames to the notification center of the current run loop. The
 * will-notices go out at once; a timer on that loop posts the did-notices after
 * kAnimationDuration, carrying a generation number, so any later show, hide or reset makes the
 * pending notices drop. The timer holds the generation counter only weakly, so it can fire after
 * the keyboard is gone and do nothing.
 */
#include "platform/ui/Keyboard.h"

#include "platform/core/Current.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

namespace ui {

// The dictionary form that rectFromValue reads back, so observers can rebuild the frames.
foundation::Value rectValue(const graphics::Rect& r) {
    return foundation::Value::object(
        {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
}

graphics::Rect rectFromValue(const foundation::Value& v) {
    // Anything but a dictionary gives the default rectangle.
    if (!v.isDictionary()) return {};
    return {v["x"].doubleValue(), v["y"].doubleValue(), v["width"].doubleValue(), v["height"].doubleValue()};
}

Keyboard& Keyboard::shared() {
    return core::Current<Keyboard>::get();
}

graphics::Rect Keyboard::shownFrame() const {
    // Pinned to the bottom of the screen: a 320×568 screen with a 216-point keyboard gives {0,
    // 352, 320, 216}.
    const auto s = Screen::main().size();
    const double h = Screen::main().keyboardHeight();
    return {0, s.height - h, s.width, h};
}

graphics::Rect Keyboard::hiddenFrame() const {
    // The same size, with its top on the screen's bottom edge.
    const auto s = Screen::main().size();
    return {0, s.height, s.width, Screen::main().keyboardHeight()};
}

void Keyboard::show(const Responder* by) {
    m_owner = by;
    // Read before m_visible changes: when already up (one text input to another), begin equals
    // end; otherwise it rises from the hidden frame.
    const graphics::Rect begin = m_visible ? shownFrame() : hiddenFrame();
    m_visible = true;
    post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, begin, shownFrame());
}

void Keyboard::hide() {
    // Unlike show, a second hide posts nothing.
    if (!m_visible) return;
    m_visible = false;
    m_owner = nullptr;
    post(kKeyboardWillHideNotification, kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void Keyboard::responderGone(const Responder* responder) {
    // Only the owner's departure lowers the keyboard; any other responder going leaves it up.
    if (m_visible && responder == m_owner) hide();
}

void Keyboard::reset() {
    m_visible = false;
    m_owner = nullptr;
    // Any did-notices still waiting see a newer generation and drop.
    ++*m_generation;
}

void Keyboard::post(const char* will, const char* did, const graphics::Rect& begin,
                    const graphics::Rect& end) {
    auto* loop = core::RunLoop::currentOrNull();
    // With no run loop on this thread nothing is posted, though visibility has already changed.
    if (!loop) return;
    foundation::Value info;
    info.set(kKeyboardFrameBeginUserInfoKey, rectValue(begin));
    info.set(kKeyboardFrameEndUserInfoKey, rectValue(end));
    info.set(kKeyboardAnimationDurationUserInfoKey, kAnimationDuration);
    info.set(kKeyboardAnimationCurveUserInfoKey, kAnimationCurve);
    // Each post takes a fresh generation, which the timer compares against.
    const std::uint64_t generation = ++*m_generation;
    auto& center = foundation::NotificationCenter::of(*loop);
    center.post(will, {}, info);
    center.post(kKeyboardWillChangeFrameNotification, {}, info);
    // The did- notices follow when the keyboard has finished moving, unless it has been
    // moved again in the meantime.
    loop->after(core::seconds(kAnimationDuration),
                [weakGeneration = std::weak_ptr<std::uint64_t>(m_generation), did, info, generation] {
                    const auto latest = weakGeneration.lock();
                    // A failed lock means the keyboard's counter is gone; a mismatch means a later
                    // show, hide or reset came after this post.
                    if (!latest || generation != *latest) return;
                    // Posts on the loop current when the timer fires, not one captured at posting.
                    auto* current = core::RunLoop::currentOrNull();
                    if (!current) return;
                    foundation::NotificationCenter::of(*current).post(did, {}, info);
                    foundation::NotificationCenter::of(*current).post(kKeyboardDidChangeFrameNotification, {},
                                                                      info);
                });
}

} // namespace ui
