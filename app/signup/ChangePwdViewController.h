#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

namespace school {

// "修改密码", the last step of a password reset: the new password twice, then "/find" with
// the account, phone number and SMS code the first step left in the sign-up pad. Success
// empties the pad and goes back to the root of the stack (the log-in screen, or the tab the
// reset was opened from).
class ChangePwdViewController : public ui::ViewController,
                                public ui::AlertViewDelegate,
                                public ui::TextFieldDelegate {
public:
    // From "提交" to the checks.
    static constexpr double kSubmitDelay = 0.6;

    void viewDidLoad() override;

    // "提交": the keyboard goes, nextPage follows after kSubmitDelay.
    void submit();
    void nextPage();
    void keyboardHidden();

    // Any alert of this step dismissed: "提交" works again.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    bool isPressed() const { return m_isPressed; }
    const std::shared_ptr<ui::Label>& accountLb() const { return m_accountLb; }
    const std::shared_ptr<ui::TextField>& changePwdTF() const { return m_changePwdTF; }
    const std::shared_ptr<ui::TextField>& confirmPwdTF() const { return m_confirmPwdTF; }

private:
    void answered(const net::HttpResponse& response);
    void stepAlert(const std::string& message);

    std::shared_ptr<ui::Label> m_accountLb;
    std::shared_ptr<ui::TextField> m_changePwdTF;
    std::shared_ptr<ui::TextField> m_confirmPwdTF;
    bool m_isPressed = true;
};

} // namespace school
