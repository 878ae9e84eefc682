#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace core {
class Timer;
}
namespace ui {
class Button;
}

namespace school {

// The 60 s resend countdown of an SMS code button, shared by every screen that asks for a
// code. While it runs the button is disabled, grey, and counts down in its disabled title;
// when it ends the button is enabled and blue again, whatever its field holds, so that the
// user can always ask once more. Owned by its screen: it ends with it.
class SmsCodeCountdown : public std::enable_shared_from_this<SmsCodeCountdown> {
public:
    static constexpr int kSeconds = 60;
    static constexpr double kTick = 1.0;

    static graphics::Color disabledColor() { return graphics::Color::rgb(156, 156, 156); }
    static graphics::Color enabledColor() { return graphics::Color::rgb(30, 170, 241); }

    explicit SmsCodeCountdown(std::shared_ptr<ui::Button> button) : m_button(std::move(button)) {}
    ~SmsCodeCountdown();

    // Enables the button (blue) or disables it (grey).
    static void setButtonEnabled(ui::Button& button, bool enabled);
    // The "获取验证码" button of every code screen, disabled until its number is complete.
    static std::shared_ptr<ui::Button> makeButton(const graphics::Rect& frame);

    // The number's field changed: the button is enabled for a valid mobile number while no
    // countdown runs.
    void numberChanged(const std::string& number);

    // Starts at 60 seconds, a running countdown restarting.
    void startSmsCodeTimer();
    // One tick: a second less.
    void calcSmsCodeRemainTime();

    bool isPressed() const { return m_isPressed; }
    int secondsRemain() const { return m_secondsRemain; }

private:
    void stop();

    std::shared_ptr<ui::Button> m_button;
    std::shared_ptr<core::Timer> m_smsCodeTimer;
    bool m_isPressed = false;
    int m_secondsRemain = 0;
};

} // namespace school
