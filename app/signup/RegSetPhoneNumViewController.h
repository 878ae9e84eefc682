#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class Button;
}

namespace school {

class SmsCodeCountdown;

// "填写手机号": the last sign-up step of parents and teachers. The phone number becomes the
// account: it gets an SMS code (after a confirmation, with the 60 s resend countdown), and
// the number, the code and a password complete the registration request.
class RegSetPhoneNumViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    // From the send tap to the checks and the request.
    static constexpr double kCommitDelay = 0.5;

    void viewDidLoad() override;

    void accountTextFieldEditingChanged();
    // The SMS button: a confirmation, then the countdown and "/sms".
    void getAuthcodeBtnPressed();
    void continueBtnPressed();
    void commitRegister();
    void changeStateBtnPressed();
    void clauseBtnPressed();
    void keyboardHidden();

    const std::shared_ptr<ui::TextField>& phoneNumTF() const { return m_phoneNumTF; }
    const std::shared_ptr<ui::TextField>& passwordTF() const { return m_passwordTF; }
    const std::shared_ptr<ui::TextField>& authcodeTF() const { return m_authcodeTF; }
    const std::shared_ptr<ui::Button>& authcodeBtn() const { return m_authcodeBtn; }
    const std::shared_ptr<ui::Button>& continueBtn() const { return m_continueBtn; }
    const std::shared_ptr<ui::Button>& changePasswordState() const { return m_changePasswordState; }
    const std::shared_ptr<SmsCodeCountdown>& countdown() const { return m_countdown; }
    bool isSecure() const { return m_isSecure; }

private:
    void sendSmsCode();
    void answeredSmsCode(const net::HttpResponse& response);
    void refuse(const char* message);

    std::shared_ptr<ui::TextField> m_phoneNumTF;
    std::shared_ptr<ui::TextField> m_passwordTF;
    std::shared_ptr<ui::TextField> m_authcodeTF;
    std::shared_ptr<ui::Button> m_authcodeBtn;
    std::shared_ptr<ui::Button> m_continueBtn;
    std::shared_ptr<ui::Button> m_changePasswordState;
    std::shared_ptr<ui::Button> m_clauseBtn;
    std::shared_ptr<ui::Button> m_policyBtn;
    std::shared_ptr<SmsCodeCountdown> m_countdown;
    bool m_isSecure = true;
};

} // namespace school
