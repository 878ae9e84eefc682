#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class TextField;
} // namespace ui

namespace school {

class SmsCodeCountdown;

// "找回密码", the first step of a password reset: the account, the phone number bound to it
// and the SMS code sent to that number. The parents' and teachers' form (the phone number is
// the account) and the students' (a student account beside the phone number) differ only in
// the data of `Twin`; "下一步" keeps the three in the sign-up pad for the new-password step.
class RPTPwdViewController : public ui::ViewController, public ui::AlertViewDelegate {
public:
    // From "下一步" to the checks.
    static constexpr double kNextDelay = 0.6;

    enum class Check { AccountOfPhone, AccountOfField, SmsCode, Phone };

    struct Twin {
        bool hasAccountField = false;
        std::vector<double> hairlines;
        bool tapCancelsTouches = false;
        // The checks of "下一步", in order.
        std::vector<Check> checks;
        // Whether "/sms" and the code answers are logged as the request goes.
        bool logsRequest = false;
        // The toast of a code sent: on the key window in the centre for 2 s, or on the screen
        // at the bottom for 1 s.
        bool toastOnKeyWindow = true;
        // "/sms" refusals by state; any other state: "操作失败，请重试".
        std::map<int, std::string> smsRefusals;
    };
    static const Twin& parentsAndTeachers();
    static const Twin& students();

    RPTPwdViewController() : RPTPwdViewController(parentsAndTeachers()) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void mobileTextFieldEditingChanged();
    void getAuthcodeBtnPressed();
    // "下一步": the keyboard goes, nextPage follows after kNextDelay.
    void nextStep();
    void nextPage();
    void keyboardHidden();

    // Any alert of "下一步" dismissed: it may be pressed again.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const Twin& twin() const { return m_twin; }
    bool isNext() const { return m_isNext; }
    const std::shared_ptr<ui::TextField>& accountTF() const { return m_accountTF; }
    const std::shared_ptr<ui::TextField>& phoneNumTF() const { return m_phoneNumTF; }
    const std::shared_ptr<ui::TextField>& authcodeTF() const { return m_authcodeTF; }
    const std::shared_ptr<ui::Button>& smsCodeBtn() const { return m_smsCodeBtn; }
    const std::shared_ptr<SmsCodeCountdown>& countdown() const { return m_countdown; }

protected:
    explicit RPTPwdViewController(const Twin& twin) : m_twin(twin) {}

private:
    void answeredSmsCode(const net::HttpResponse& response);
    void stepAlert(const std::string& message);
    const char* failedCheck() const;

    const Twin& m_twin;
    std::shared_ptr<ui::TextField> m_accountTF;
    std::shared_ptr<ui::TextField> m_phoneNumTF;
    std::shared_ptr<ui::TextField> m_authcodeTF;
    std::shared_ptr<ui::Button> m_smsCodeBtn;
    std::shared_ptr<SmsCodeCountdown> m_countdown;
    bool m_isNext = true;
};

// The students' form of the first reset step.
class RStuPwdViewController : public RPTPwdViewController {
public:
    RStuPwdViewController() : RPTPwdViewController(students()) {}
};

} // namespace school
