#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class Button;
}

namespace school {

// "设置密码": a student's last sign-up step. The student's account is the person number of
// the activation record; the password typed here completes the registration request.
class RegSetPasswordViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    void viewDidLoad() override;

    // The send button: the password is checked, then "/reg" goes.
    void commitBtnPressed();
    void changeStateBtnPressed();
    // Both agreement buttons: the service agreement.
    void clauseBtnPressed();

    bool isSecure() const { return m_isSecure; }
    const std::shared_ptr<ui::TextField>& passwordTF() const { return m_passwordTF; }
    const std::shared_ptr<ui::Button>& commitBtn() const { return m_commitBtn; }
    const std::shared_ptr<ui::Button>& changePasswordState() const { return m_changePasswordState; }

private:
    std::shared_ptr<ui::TextField> m_passwordTF;
    std::shared_ptr<ui::Button> m_commitBtn;
    std::shared_ptr<ui::Button> m_clauseBtn;
    std::shared_ptr<ui::Button> m_policyBtn;
    std::shared_ptr<ui::Button> m_changePasswordState;
    bool m_isSecure = true;
};

} // namespace school
