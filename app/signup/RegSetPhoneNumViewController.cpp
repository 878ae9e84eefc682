/*
 * Builds and runs the phone step for parents and teachers: three rows (number, SMS code with its
 * countdown button, password with a show/hide toggle), the 注册 button and the agreement links. The
 * SMS path runs from a confirmation alert to the countdown and an SMS request, whose answer
 * appears as a toast or an alert. The send path disables the button and waits kCommitDelay. It
 * then checks the three fields, writes them to the sign-up pad and hands over to RegRegistration.
 * A failed check or a refusal turns the button back on.
 */
#include "signup/RegSetPhoneNumViewController.h"

#include "common/requests/SmsRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/BlockAlerts.h"
#include "common/widgets/SmsCodeCountdown.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "signup/RegAgreement.h"
#include "signup/RegRegistration.h"

namespace school {

using foundation::format;

namespace {

constexpr double kRegPhoneTop = 84;
constexpr double kRegPhoneRow = 50;
constexpr double kRegPhoneCodeWidth = 110;

// All three row fields share the title font; only the frame, placeholder and keyboard type differ.
std::shared_ptr<ui::TextField> makeRegPhoneField(const ui::Rect& frame, const std::string& placeholder,
                                                 ui::KeyboardType keyboard) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    field->setKeyboardType(keyboard);
    return field;
}

void regPhoneAlert(const std::string& message) {
    std::make_shared<ui::AlertView>("", message, nullptr, "确定")->show();
}

} // namespace

void RegSetPhoneNumViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("填写手机号");
    m_isSecure = true;
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    std::weak_ptr<RegSetPhoneNumViewController> weak = sharedAs<RegSetPhoneNumViewController>();

    // Three 50-point rows make the panel 150 high, running from 84 down to 234.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kRegPhoneTop, width, 3 * kRegPhoneRow});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    m_phoneNumTF =
        makeRegPhoneField({15, 0, width - 30, kRegPhoneRow}, "请输入手机号码", ui::KeyboardType::NumberPad);
    m_phoneNumTF->addTarget(weak, ui::ControlEvent::EditingChanged, [weak] {
        if (auto self = weak.lock()) self->accountTextFieldEditingChanged();
    });
    // The code field ends at width − 140, leaving a 15-point gap before the 110-point SMS button
    // at width − 125.
    m_authcodeTF = makeRegPhoneField({15, kRegPhoneRow, width - 45 - kRegPhoneCodeWidth, kRegPhoneRow},
                                     "请输入短信验证码", ui::KeyboardType::NumberPad);
    m_passwordTF = makeRegPhoneField({15, 2 * kRegPhoneRow, width - 75, kRegPhoneRow},
                                     "请设置密码（6～16位）", ui::KeyboardType::Default);
    m_passwordTF->setSecureTextEntry(true);
    m_passwordTF->setDelegate(weak);
    for (const auto& field : {m_phoneNumTF, m_authcodeTF, m_passwordTF})
        panel->addSubview(field);

    m_authcodeBtn = SmsCodeCountdown::makeButton(
        {width - 15 - kRegPhoneCodeWidth, kRegPhoneRow + 10, kRegPhoneCodeWidth, 30});
    m_authcodeBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->getAuthcodeBtnPressed();
    });
    panel->addSubview(m_authcodeBtn);
    // The countdown drives the SMS button. Both the number field's edits and a confirmed send go
    // through it.
    m_countdown = std::make_shared<SmsCodeCountdown>(m_authcodeBtn);

    m_changePasswordState =
        ui::Button::create(ui::ButtonType::Custom, {width - 50, 2 * kRegPhoneRow + 10, 30, 30});
    AccountLook::setPasswordToggleImage(*m_changePasswordState, true);
    m_changePasswordState->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->changeStateBtnPressed();
    });
    panel->addSubview(m_changePasswordState);
    // line1Height, line2Height and line3Height.
    for (int row = 1; row <= 3; ++row)
        AccountLook::addHairline(*panel, row * kRegPhoneRow - 0.5, width, 0.5);

    m_continueBtn =
        AccountLook::makeActionButton({15, kRegPhoneTop + 3 * kRegPhoneRow + 30, width - 30, 42}, "注册");
    m_continueBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->continueBtnPressed();
    });
    view()->addSubview(m_continueBtn);
    auto links = RegAgreement::add(sharedAs<ui::ViewController>(), m_continueBtn->frame().maxY() + 15, width);
    m_clauseBtn = links.clauseBtn;
    m_policyBtn = links.policyBtn;

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The tap passes its touches on, so fields and buttons still get them, while any tap also ends
    // editing.
    tap->setCancelsTouchesInView(false);
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHidden();
    });
    view()->addGestureRecognizer(tap);
}

void RegSetPhoneNumViewController::keyboardHidden() {
    // Resigns all three fields, whichever one holds the keyboard.
    for (const auto& field : {m_phoneNumTF, m_passwordTF, m_authcodeTF})
        field->resignFirstResponder();
}

void RegSetPhoneNumViewController::accountTextFieldEditingChanged() {
    // Only for utype 1 or 2 does the countdown hear the number; for any other value, typing leaves
    // it alone.
    const std::int64_t utype = Util::getRegData()->regInfo["utype"].integerValue();
    if (utype != 1 && utype != 2) return;
    m_countdown->numberChanged(m_phoneNumTF->text());
}

// --- The SMS code

void RegSetPhoneNumViewController::getAuthcodeBtnPressed() {
    // Without a network the alert is shown and no confirmation follows.
    if (Util::alertIfNetworkUnreachable()) return;
    auto confirm = std::make_shared<ui::AlertView>(
        "确认手机号码", format("我们将发送验证码短信到这个手机号码：\n%@", m_phoneNumTF->text()), nullptr,
        "取消", std::vector<std::string>{"确定"});
    std::weak_ptr<RegSetPhoneNumViewController> weak = sharedAs<RegSetPhoneNumViewController>();
    // Only index 1 starts the countdown and sends. Any other index, or a controller that is gone,
    // does nothing.
    AlertViewBlock::showWithBlock(*confirm, [weak](int index) {
        auto self = weak.lock();
        if (!self || index != 1) return;
        // Started before the request, not on its answer.
        self->m_countdown->startSmsCodeTimer();
        self->sendSmsCode();
    });
}

void RegSetPhoneNumViewController::sendSmsCode() {
    SmsRequest request;
    request.type = SmsRequest::kSignUp;
    request.sjhm = m_phoneNumTF->text();
    // The same number goes as both sjhm and account.
    request.account = request.sjhm;
    request.utype = Util::getRegData()->regInfo["utype"];
    send(request,
         net::weakCompletion(sharedAs<RegSetPhoneNumViewController>(),
                             [](RegSetPhoneNumViewController& self, const net::HttpResponse& response) {
                                 self.answeredSmsCode(response);
                             }));
}

void RegSetPhoneNumViewController::answeredSmsCode(const net::HttpResponse& response) {
    // The countdown runs on whatever the answer.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return regPhoneAlert("短信验证码发送失败，请重试");
    }
    core::Log::line(format("JSON: %@", response.json));
    const auto answer = SmsRequest::read(response.json);
    // An unreadable answer becomes -1 and falls through to the general failure alert.
    const int state = answer ? answer->state : -1;
    core::Log::line(format("https status: %ld", static_cast<long>(state)));
    // Success only shows a 2-second toast in the center of the key window; the fields stay as
    // typed.
    if (state == 0) return Toast::makeToastOnKeyWindow("短信验证码发送成功", 2.0, "center");
    // State 12 gets the already-registered text; every other nonzero state gets the retry text.
    regPhoneAlert(state == 12 ? "该手机号码已经注册" : "短信验证码发送失败，请重试");
}

// --- The registration

void RegSetPhoneNumViewController::continueBtnPressed() {
    // Without a network nothing goes on: the alert says why.
    if (Util::alertIfNetworkUnreachable()) return;
    // Off from the tap, not only from the check: a second tap before it would send a second
    // registration, which the used-up code refuses over the finish.
    m_continueBtn->setEnabled(false);
    std::weak_ptr<RegSetPhoneNumViewController> weak = sharedAs<RegSetPhoneNumViewController>();
    // The checks run kCommitDelay (0.5 s) after the tap. The weak pointer drops the call if the
    // step has closed by then.
    core::performAfter(shared_from_this(), core::seconds(kCommitDelay), [weak] {
        if (auto self = weak.lock()) self->commitRegister();
    });
}

// Each failed check alerts and re-enables the button that continueBtnPressed turned off, so the
// user can correct the fields and send again.
void RegSetPhoneNumViewController::refuse(const char* message) {
    regPhoneAlert(message);
    m_continueBtn->setEnabled(true);
}

void RegSetPhoneNumViewController::commitRegister() {
    foundation::Value& regInfo = Util::getRegData()->regInfo;
    const std::string phone = m_phoneNumTF->text();
    const std::string password = m_passwordTF->text();
    const std::string code = m_authcodeTF->text();
    // Checked in the order number, password, code. Only the first failure is shown, and the pad
    // stays unchanged.
    if (!Util::isValidAccountName(phone, regInfo["utype"].integerValue()))
        return refuse("请输入有效的手机号码");
    if (!Util::isValidPassword(password)) return refuse("密码长度为6～16位");
    if (!Util::isValidSmsCode(code)) return refuse("请输入有效的验证码");
    regInfo.set("account", phone);
    regInfo.set("password", password);
    regInfo.set("smscode", code);
    // Fixed to 0 by this step, whatever the pad held before.
    regInfo.set("xbm", 0);
    // The pad holds the password and the code: both stay out of the log.
    core::Log::addSecret(password);
    core::Log::addSecret(code);
    core::Log::line(format("fillinfo--%@", regInfo));
    std::weak_ptr<RegSetPhoneNumViewController> weak = sharedAs<RegSetPhoneNumViewController>();
    RegRegistration::send(
        sharedAs<ui::ViewController>(),
        [weak] {
            if (auto self = weak.lock()) self->m_continueBtn->setEnabled(true);
        },
        [weak] {
            // On success, every field ends editing just before the finish step is pushed.
            if (auto self = weak.lock()) self->keyboardHidden();
        });
}

void RegSetPhoneNumViewController::changeStateBtnPressed() {
    // The flag, the field's secure entry and the toggle image change together.
    AccountLook::togglePasswordVisibility(*m_passwordTF, *m_changePasswordState, m_isSecure);
}

void RegSetPhoneNumViewController::clauseBtnPressed() {
    RegAgreement::open(*this);
}

} // namespace school
