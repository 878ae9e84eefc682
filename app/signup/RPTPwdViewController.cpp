/*
 * Lays out and drives the first step of a password reset, and every difference between its two
 * forms comes from the Twin the controller was built with. viewDidLoad builds the fields, the code
 * button and its SmsCodeCountdown from that Twin. The code button sends an SmsRequest, and its
 * answer becomes a toast or an alert. "下一步" hides the keyboard, waits kNextDelay, then nextPage
 * runs the Twin's checks, stores account, phone and code under the "R" keys of the sign-up pad and
 * pushes ChangePwdViewController. m_isNext is cleared on entry to nextPage and set again only by a
 * dismissed step alert or by viewWillAppear.
 */
#include "signup/RPTPwdViewController.h"

#include "common/requests/SmsRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/SmsCodeCountdown.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "signup/ChangePwdViewController.h"

namespace school {

using foundation::format;

namespace {

// Top of the white panel in points; with kResetRow rows the students' three-row panel spans 84 to
// 234.
constexpr double kResetTop = 84;
constexpr double kResetRow = 50;
// The code field is shortened by this plus 45 points so both fit one row: at width 375 the field
// runs 15 to 235 and the button 250 to 360.
constexpr double kResetCodeWidth = 110;
// Shown for a failed request and for any state missing from the Twin's refusal map.
constexpr const char* kResetFailed = "操作失败，请重试";

// Every field, the students' account field included, gets the number pad.
std::shared_ptr<ui::TextField> makeResetField(const ui::Rect& frame, const std::string& placeholder) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    field->setKeyboardType(ui::KeyboardType::NumberPad);
    return field;
}

} // namespace

// A function-local static, so m_twin, a reference, stays valid for the controller's whole life.
const RPTPwdViewController::Twin& RPTPwdViewController::parentsAndTeachers() {
    static const Twin twin{false,
                           {0.4, 0.4},
                           false,
                           {Check::AccountOfPhone, Check::SmsCode},
                           true,
                           true,
                           {{2, "该手机号未注册过帐号"}, {7, "手机号码未与该学生帐号绑定"}}};
    return twin;
}

const RPTPwdViewController::Twin& RPTPwdViewController::students() {
    static const Twin twin{true,
                           {0.4, 0.5, 0.4},
                           true,
                           {Check::AccountOfField, Check::SmsCode, Check::Phone},
                           false,
                           false,
                           {{2, "该手机号未注册过帐号"},
                            {7, "手机号码未与该学生帐号绑定"},
                            {15, "手机号码未与该学生帐号绑定"},
                            {8, "短信验证码发送失败，请重试"},
                            {10, "帐号不存在"},
                            {16, "短信发送失败"}}};
    return twin;
}

void RPTPwdViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("找回密码");
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    std::weak_ptr<RPTPwdViewController> weak = sharedAs<RPTPwdViewController>();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle("下一步", ui::BarButtonItem::Style::Done, weak, [weak] {
            if (auto self = weak.lock()) self->nextStep();
        }));

    // Parents' and teachers' form has two rows (phone, code), the students' three (account first).
    const int rows = m_twin.hasAccountField ? 3 : 2;
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kResetTop, width, rows * kResetRow});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    double y = 0;
    if (m_twin.hasAccountField) {
        m_accountTF = makeResetField({15, y, width - 30, kResetRow}, "请输入学生帐号");
        panel->addSubview(m_accountTF);
        y += kResetRow;
    }
    m_phoneNumTF = makeResetField({15, y, width - 30, kResetRow},
                                  m_twin.hasAccountField ? "请输入绑定的手机号码" : "请输入手机号码");
    // Each edit of the phone number goes to the countdown, which is given the new text.
    m_phoneNumTF->addTarget(weak, ui::ControlEvent::EditingChanged, [weak] {
        if (auto self = weak.lock()) self->mobileTextFieldEditingChanged();
    });
    panel->addSubview(m_phoneNumTF);
    y += kResetRow;
    m_authcodeTF = makeResetField({15, y, width - 45 - kResetCodeWidth, kResetRow}, "请输入短信验证码");
    panel->addSubview(m_authcodeTF);
    m_smsCodeBtn = SmsCodeCountdown::makeButton({width - 15 - kResetCodeWidth, y + 10, kResetCodeWidth, 30});
    m_smsCodeBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->getAuthcodeBtnPressed();
    });
    panel->addSubview(m_smsCodeBtn);
    m_countdown = std::make_shared<SmsCodeCountdown>(m_smsCodeBtn);
    // Hairline i sits at the bottom of row i minus its own value, which is also passed as the last
    // argument: the students' second line goes at 2 × 50 − 0.5 = 99.5.
    for (std::size_t i = 0; i < m_twin.hairlines.size(); ++i)
        AccountLook::addHairline(*panel, static_cast<double>(i + 1) * kResetRow - m_twin.hairlines[i], width,
                                 m_twin.hairlines[i]);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // With false, as on the parents' and teachers' form, a tap both hides the keyboard and still
    // reaches the control under it.
    tap->setCancelsTouchesInView(m_twin.tapCancelsTouches);
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHidden();
    });
    view()->addGestureRecognizer(tap);
}

void RPTPwdViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Coming back from the new-password step makes "下一步" usable again.
    m_isNext = true;
}

void RPTPwdViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    keyboardHidden();
}

void RPTPwdViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // The code is cleared only once the screen is gone; nextPage has already copied it into
    // regInfo by then.
    m_authcodeTF->setText("");
}

// m_accountTF is null on the parents' and teachers' form, hence the check.
void RPTPwdViewController::keyboardHidden() {
    for (const auto& field : {m_accountTF, m_phoneNumTF, m_authcodeTF})
        if (field) field->resignFirstResponder();
}

void RPTPwdViewController::mobileTextFieldEditingChanged() {
    m_countdown->numberChanged(m_phoneNumTF->text());
}

// --- The SMS code

void RPTPwdViewController::getAuthcodeBtnPressed() {
    // Without a network the countdown does not start and nothing is sent.
    if (Util::alertIfNetworkUnreachable()) return;
    // The countdown starts before the request goes, whatever the answer turns out to be.
    m_countdown->startSmsCodeTimer();
    SmsRequest request;
    request.type = SmsRequest::kReset;
    request.sjhm = m_phoneNumTF->text();
    // The students' form sends whatever the account field holds: "下一步" checks it.
    request.account = m_twin.hasAccountField ? m_accountTF->text() : request.sjhm;
    request.utype = Util::getRegData()->regInfo["utype"];
    if (m_twin.logsRequest) core::Log::line(format("HTTPS Request: %@", request.body()));
    send(request, net::weakCompletion(sharedAs<RPTPwdViewController>(),
                                      [](RPTPwdViewController& self, const net::HttpResponse& response) {
                                          self.answeredSmsCode(response);
                                      }));
}

void RPTPwdViewController::answeredSmsCode(const net::HttpResponse& response) {
    const auto plain = [](const std::string& message) {
        std::make_shared<ui::AlertView>("", message, nullptr, "确定")->show();
    };
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return plain(kResetFailed);
    }
    core::Log::line(format("JSON: %@", response.json));
    const auto answer = SmsRequest::read(response.json);
    // An unreadable answer becomes state −1, which no refusal map holds, so it shows kResetFailed.
    const int state = answer ? answer->state : -1;
    core::Log::line(format("https status: %ld", static_cast<long>(state)));
    if (state == 0) {
        // Two-second centred toast on the key window, or the default toast on this screen.
        if (m_twin.toastOnKeyWindow) return Toast::makeToastOnKeyWindow("短信验证码发送成功", 2.0, "center");
        return Toast::makeToast(*view(), "短信验证码发送成功");
    }
    // State 10 on the parents' and teachers' form is not in its map and shows kResetFailed; the
    // students' form shows "帐号不存在".
    const auto refusal = m_twin.smsRefusals.find(state);
    plain(refusal != m_twin.smsRefusals.end() ? refusal->second : kResetFailed);
}

// --- The next step

void RPTPwdViewController::nextStep() {
    keyboardHidden();
    std::weak_ptr<RPTPwdViewController> weak = sharedAs<RPTPwdViewController>();
    // The delayed call holds only a weak reference, so a screen closed during the delay does
    // nothing.
    core::performAfter(shared_from_this(), core::seconds(kNextDelay), [weak] {
        if (auto self = weak.lock()) self->nextPage();
    });
}

void RPTPwdViewController::stepAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("", message, nullptr, "确定");
    // With this controller as delegate, dismissing the alert runs alertViewClickedButtonAtIndex
    // and re-enables "下一步". The code-request alerts have no delegate and leave m_isNext alone.
    alert->setDelegate(sharedAs<RPTPwdViewController>());
    alert->show();
}

const char* RPTPwdViewController::failedCheck() const {
    // utype 1 or 2 gives the phone-number message, 4 the student-number message, any other the
    // account-name message.
    const std::int64_t utype = Util::getRegData()->regInfo["utype"].integerValue();
    const char* accountMessage = utype == 1 || utype == 2 ? "请输入有效的手机号码"
                                 : utype == 4             ? "请输入有效的学籍号"
                                                          : "请输入有效的帐号名称";
    // Checks run in the Twin's order and the first failure's message wins; nullptr means all
    // passed.
    for (const Check check : m_twin.checks) {
        switch (check) {
        case Check::AccountOfPhone:
            if (!Util::isValidAccountName(m_phoneNumTF->text(), utype)) return accountMessage;
            break;
        case Check::AccountOfField:
            if (!Util::isValidAccountName(m_accountTF->text(), utype)) return accountMessage;
            break;
        case Check::SmsCode:
            // The parents' and teachers' form checks the code for their own types only.
            if (!m_twin.hasAccountField && utype != 1 && utype != 2) break;
            if (!Util::isValidSmsCode(m_authcodeTF->text())) return "请输入有效的短信验证码";
            break;
        case Check::Phone:
            if (!Util::isValidMobileNumber(m_phoneNumTF->text())) return "请输入有效的手机号码";
            break;
        }
    }
    return nullptr;
}

void RPTPwdViewController::nextPage() {
    // A second press while one is pending or its alert is showing is ignored.
    if (!m_isNext) return;
    m_isNext = false;
    // Without a network nothing goes on: the alert says why.
    if (Util::getCurrentUserInfo()->connection().networkStatus == 0)
        return stepAlert("网络无法连接，无法完成本操作");
    // Every failure leaves m_isNext false until its alert is dismissed. On success it stays false
    // until the screen appears again.
    if (const char* message = failedCheck()) return stepAlert(message);
    foundation::Value& regInfo = Util::getRegData()->regInfo;
    const std::string phone = m_phoneNumTF->text();
    // "RUtype" is "1" on both forms.
    regInfo.set("RUtype", "1");
    // On the parents' and teachers' form the phone number is stored as the account too.
    regInfo.set("Raccount", m_twin.hasAccountField ? m_accountTF->text() : phone);
    regInfo.set("Rphone", phone);
    regInfo.set("Rcode", m_authcodeTF->text());
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ChangePwdViewController>(), true);
}

// Either button re-enables "下一步".
void RPTPwdViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    m_isNext = true;
}

} // namespace school
