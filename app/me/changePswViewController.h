#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ProgressHUD;
} // namespace ui

namespace school {

// A signed-in user's password change. The old password is checked against the session (its
// digest, as the session keeps it) before anything is sent; "/updatePswOnline" carries both
// passwords as MD5 hex. A change always ends the session: the success alert starts the
// forced log-out, and the user logs in again with the new password.
class changePswViewController : public ui::ViewController,
                                public ui::TextFieldDelegate,
                                public ui::AlertViewDelegate {
public:
    static constexpr double kCheckDelay = 0.6;

    void viewDidLoad() override;

    // The commit button: the keyboard goes, the checks follow after kCheckDelay.
    void done();
    void delayAction();
    void sendRequestOfXGMM();
    // The eye button: shows or hides the new password, keeping its text and caret.
    void changeStateBtnPressed();
    void keyboardHidden();
    void waitViewShow();
    void waitViewHide();
    // Any button of the success alert.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    bool isSecure() const { return m_isSecure; }
    const std::shared_ptr<ui::View>& backgroungView() const { return m_backgroungView; }
    const std::shared_ptr<ui::TextField>& accountTF() const { return m_accountTF; }
    const std::shared_ptr<ui::TextField>& oldPswTF() const { return m_oldPswTF; }
    const std::shared_ptr<ui::TextField>& NewPswTF() const { return m_NewPswTF; }
    const std::shared_ptr<ui::Button>& changePasswordState() const { return m_changePasswordState; }
    const std::shared_ptr<ui::Button>& commitBtn() const { return m_commitBtn; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }

private:
    void answered(const net::HttpResponse& response, const std::string& newDigest);
    // A refusal or failed check: one button, the screen ready for another try.
    void alert(const std::string& title, const std::string& message, const std::string& button = "确定");

    bool m_isSecure = true;
    std::shared_ptr<ui::View> m_backgroungView;
    std::shared_ptr<ui::TextField> m_accountTF;
    std::shared_ptr<ui::TextField> m_oldPswTF;
    std::shared_ptr<ui::TextField> m_NewPswTF;
    std::shared_ptr<ui::Button> m_changePasswordState;
    std::shared_ptr<ui::Button> m_commitBtn;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
};

} // namespace school
