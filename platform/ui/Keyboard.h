#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

namespace ui {

class Responder;

// The notifications the screens observe, by the system's names. Their user information
// carries the frames as rectangle values (see rectValue) in screen coordinates, the
// duration in seconds and the curve.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// A rectangle inside a notification's user information: {"x", "y", "width", "height"}.
foundation::Value rectValue(const graphics::Rect& rect);
// The rectangle of such a value; empty for anything else.
graphics::Rect rectFromValue(const foundation::Value& value);

// The simulated keyboard. A text input becoming first responder raises it: will-show
// (and will-change-frame) at once, did-show (and did-change-frame) when its animation
// time has passed on the run loop's clock. Giving up the input lowers it the same way.
// Moving from one text input to another keeps it up and posts will-show/did-show again,
// as the platform does.
class Keyboard {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    // The current one (core::Current): the process's, or the one an environment installed.
    static Keyboard& shared();

    bool isVisible() const { return m_visible; }
    // Where the keyboard is (shown) or would be (hidden), in screen coordinates.
    graphics::Rect shownFrame() const;
    graphics::Rect hiddenFrame() const;

    // Called by the responder machinery.
    void show(const Responder* by);
    void hide();
    void responderGone(const Responder* responder);
    // Down at once, without notifications (a fresh start in tests).
    void reset();

private:
    void post(const char* will, const char* did, const graphics::Rect& begin, const graphics::Rect& end);

    bool m_visible = false;
    const Responder* m_owner = nullptr;
    // Shared with the did- notices' timer, which may outlive the keyboard (a new environment).
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
};

} // namespace ui
