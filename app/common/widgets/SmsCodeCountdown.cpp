/*
 * Runs the resend countdown of an SMS code button. makeButton builds the button disabled,
 * numberChanged enables it only for a valid mobile number while m_isPressed is clear, and
 * startSmsCodeTimer sets m_isPressed, disables the button and schedules a repeating one-second
 * timer. Each tick goes to calcSmsCodeRemainTime, and the tick that reaches zero stops the timer,
 * clears m_isPressed and enables the button. m_isPressed is the shared state that keeps
 * numberChanged from enabling the button mid-countdown.
 */
#include "common/widgets/SmsCodeCountdown.h"

#include "common/session/Util.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace school {

SmsCodeCountdown::~SmsCodeCountdown() {
    // Invalidating the timer with its owner means no tick outlives the countdown.
    stop();
}

void SmsCodeCountdown::setButtonEnabled(ui::Button& button, bool enabled) {
    button.setEnabled(enabled);
    button.setBackgroundColor(enabled ? enabledColor() : disabledColor());
}

std::shared_ptr<ui::Button> SmsCodeCountdown::makeButton(const graphics::Rect& frame) {
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle("获取验证码");
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setCornerRadius(3);
    button->setClipsToBounds(true);
    setButtonEnabled(*button, false);
    return button;
}

void SmsCodeCountdown::numberChanged(const std::string& number) {
    setButtonEnabled(*m_button, Util::isValidMobileNumber(number) && !m_isPressed);
}

void SmsCodeCountdown::stop() {
    if (m_smsCodeTimer) m_smsCodeTimer->invalidate();
    m_smsCodeTimer.reset();
}

void SmsCodeCountdown::startSmsCodeTimer() {
    m_isPressed = true;
    // The disabled title is what shows while counting; the normal title is what the button reads
    // once it is enabled again at the end.
    m_button->setTitle("重新获取(60秒)", ui::ControlState::Disabled);
    m_button->setTitle("重新获取", ui::ControlState::Normal);
    setButtonEnabled(*m_button, false);
    m_secondsRemain = kSeconds;
    // Restarting while a countdown runs would otherwise leave the old timer ticking alongside the
    // new one, taking two seconds off per second.
    stop();
    std::weak_ptr<SmsCodeCountdown> weak = weak_from_this();
    // The callback holds the countdown weakly, so the timer never keeps it alive and a freed
    // countdown just skips the tick.
    m_smsCodeTimer = core::Timer::scheduled(core::seconds(kTick), true, weak, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->calcSmsCodeRemainTime();
    });
}

void SmsCodeCountdown::calcSmsCodeRemainTime() {
    // Trace from 60: the first tick shows "(59秒)", the tick that reaches 1 shows the plain title,
    // and the 60th tick reaches 0 and falls through to the end.
    --m_secondsRemain;
    if (m_secondsRemain > 0) {
        // The last second shows no number: "(1秒)" reads as if the wait were over.
        m_button->setTitle(m_secondsRemain == 1 ? std::string("重新获取")
                                                : foundation::format("重新获取(%d秒)", m_secondsRemain),
                           ui::ControlState::Disabled);
        return;
    }
    stop();
    // Cleared before enabling, so a later numberChanged can again enable or disable the button by
    // the number.
    m_isPressed = false;
    setButtonEnabled(*m_button, true);
}

} // namespace school
