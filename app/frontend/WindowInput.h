#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/test/Driver.h"

#include <memory>
#include <string>

namespace school {

// One input event of a desktop window, free of the windowing library: a mouse button
// going down, moving while down or coming up (in window points), typed text, or one of
// the editing keys.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Text, Backspace, Return, Escape };
    Kind kind = Kind::PointerDown;
    graphics::Point point;
    std::string text; // UTF-8, for Text
};

// Turns a mouse and a keyboard into a finger and the on-screen keyboard, through the same
// entry points the test driver uses: touches on the window, edits of the focused input.
// Escape goes back as a person would on the phone: the cancel button of a shown alert, else
// the navigation bar's back arrow (or its left button), else closing a presented screen.
//
// A mouse never holds perfectly still, so moves within kTapSlop of where the button went
// down are held back: a press and release there reaches the window as the driver's tap
// (down and up at one point). Once the pointer has gone further it is a drag, and every
// move is passed on.
class WindowInput {
public:
    static constexpr double kTapSlop = 5; // points

    explicit WindowInput(std::shared_ptr<ui::Window> window);

    // Returns whether the event reached the app (and so the screen may have changed).
    bool handle(const InputEvent& event);

private:
    bool beyondSlop(graphics::Point point) const;
    bool goBack();

    ui::test::Driver m_driver;
    bool m_pressed = false;
    bool m_dragging = false;
    graphics::Point m_downAt;
};

} // namespace school
