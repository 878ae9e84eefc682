#include "common/widgets/SmsCodeCountdown.h"

#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Button.h"

namespace school {

SmsCodeCountdown::~SmsCodeCountdown() {
    stop();
}

void SmsCodeCountdown::setButtonEnabled(ui::Button& button, bool enabled) {
    button.setEnabled(enabled);
    button.setBackgroundColor(enabled ? enabledColor() : disabledColor());
}

void SmsCodeCountdown::stop() {
    if (m_smsCodeTimer) m_smsCodeTimer->invalidate();
    m_smsCodeTimer.reset();
}

void SmsCodeCountdown::startSmsCodeTimer() {
    m_isPressed = true;
    m_button->setTitle("重新获取(60秒)", ui::ControlState::Disabled);
    m_button->setTitle("重新获取", ui::ControlState::Normal);
    setButtonEnabled(*m_button, false);
    m_secondsRemain = kSeconds;
    stop();
    std::weak_ptr<SmsCodeCountdown> weak = weak_from_this();
    m_smsCodeTimer = core::Timer::scheduled(core::seconds(kTick), true, weak, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->calcSmsCodeRemainTime();
    });
}

void SmsCodeCountdown::calcSmsCodeRemainTime() {
    --m_secondsRemain;
    if (m_secondsRemain > 0) {
        // The last second shows no number: "(1秒)" reads as if the wait were over.
        m_button->setTitle(m_secondsRemain == 1 ? std::string("重新获取")
                                                : foundation::format("重新获取(%d秒)", m_secondsRemain),
                           ui::ControlState::Disabled);
        return;
    }
    stop();
    m_isPressed = false;
    setButtonEnabled(*m_button, true);
}

} // namespace school
