#pragma once

#include "common/session/Notifications.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class ProgressHUD;
class TextField;
} // namespace ui

namespace school {

class SmsCodeCountdown;

// The change of phone number (parents and teachers): the new number gets an SMS code (with
// the 60 s resend countdown), the code confirms it, and the number becomes the account. A
// change ends the session: the success alert's button starts the forced log-out, and the
// user logs in again with the new number.
class editsjhmViewController : public ui::ViewController, public ui::AlertViewDelegate {
public:
    static constexpr double kCheckDelay = 0.55;
    static constexpr double kSendDelay = 0.5;
    static constexpr const char* kReloadNotification = Notifications::kEditInfoReloadData;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The code button: the keyboards go, the request follows after kCheckDelay.
    void getAuthcodeBtnPressed();
    void getAuthcodeInfo();
    void mobileTextFieldEditingChanged();
    // The confirm button: the keyboards go, the checks follow after kCheckDelay.
    void confirm();
    bool checkPhoneNum();
    void sendChange();
    void keyboardHidden();
    // The only button of the success alert.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const std::shared_ptr<ui::Label>& oldPhoneNum() const { return m_oldPhoneNum; }
    const std::shared_ptr<ui::TextField>& phoneNumTF() const { return m_phoneNumTF; }
    const std::shared_ptr<ui::TextField>& authcodeTF() const { return m_authcodeTF; }
    const std::shared_ptr<ui::Button>& smsCodeBtn() const { return m_smsCodeBtn; }
    const std::shared_ptr<ui::Button>& confirmBtn() const { return m_confirmBtn; }
    const std::shared_ptr<SmsCodeCountdown>& countdown() const { return m_countdown; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }

private:
    void answeredCode(const net::HttpResponse& response);
    void answeredChange(const net::HttpResponse& response, const std::string& phone);
    void endWait();
    void alert(const std::string& title, const std::string& message);

    std::shared_ptr<ui::Label> m_oldPhoneNum;
    std::shared_ptr<ui::TextField> m_phoneNumTF;
    std::shared_ptr<ui::TextField> m_authcodeTF;
    std::shared_ptr<ui::Button> m_smsCodeBtn;
    std::shared_ptr<ui::Button> m_confirmBtn;
    std::shared_ptr<SmsCodeCountdown> m_countdown;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
};

} // namespace school
