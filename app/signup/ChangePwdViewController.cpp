/*
 * Shows the reset-password step: the account from the sign-up scratch pad above two secure fields,
 * with a submit button. Submit hides the keyboard and, after a delay, nextPage validates the
 * fields and sends a FindRequest built from the scratch pad. answered turns the reply into an
 * alert or, on success, clears the scratch pad and returns to the root screen. m_isPressed lets
 * only one attempt run until an alert button is pressed.
 */
#include "signup/ChangePwdViewController.h"

#include "common/requests/FindRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace school {

using foundation::format;

namespace {

constexpr double kResetPwdTop = 84;
constexpr double kResetPwdRow = 50;

// States 2, 6, 7, 10 and 17 get their own text; every other state, including the -1 used for an
// unreadable answer, falls to the default.
const char* findRefusalMessage(int state) {
    switch (state) {
    case 2:
        return "该手机号未注册过帐号";
    case 6:
        return "短信验证码无效，请返回重试";
    case 7:
        return "手机号码未与该学生帐号绑定";
    case 10:
        return "帐号不存在";
    case 17:
        return "手机号未注册";
    default:
        return "验证码错误";
    }
}

} // namespace

void ChangePwdViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("修改密码");
    m_isPressed = true;
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    std::weak_ptr<ChangePwdViewController> weak = sharedAs<ChangePwdViewController>();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle("提交", ui::BarButtonItem::Style::Done, weak, [weak] {
            if (auto self = weak.lock()) self->submit();
        }));

    // The white panel holds three 50-point rows starting 84 points down: the account at y 0, the
    // new password at 50 and the confirmation at 100.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kResetPwdTop, width, 3 * kResetPwdRow});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    m_accountLb = ui::Label::create({15, 0, width - 30, kResetPwdRow});
    m_accountLb->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    m_accountLb->setText(Util::getRegData()->regInfo["Raccount"].stringValue());
    panel->addSubview(m_accountLb);
    m_changePwdTF = std::make_shared<ui::TextField>(ui::Rect{15, kResetPwdRow, width - 30, kResetPwdRow});
    m_changePwdTF->setPlaceholder("请输入新密码（6～16位）");
    m_confirmPwdTF =
        std::make_shared<ui::TextField>(ui::Rect{15, 2 * kResetPwdRow, width - 30, kResetPwdRow});
    m_confirmPwdTF->setPlaceholder("请再次输入新密码");
    for (const auto& field : {m_changePwdTF, m_confirmPwdTF}) {
        field->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
        field->setSecureTextEntry(true);
        field->setDelegate(weak);
        panel->addSubview(field);
    }
    // line1Height, line2Height and line3Height.
    const double heights[] = {0.4, 0.5, 0.4};
    // Each hairline sits at the bottom of its row: row 0 at 50 - 0.4 = 49.6, row 1 at 99.5 and row
    // 2 at 149.6.
    for (int row = 0; row < 3; ++row)
        AccountLook::addHairline(*panel, (row + 1) * kResetPwdRow - heights[row], width, heights[row]);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->setCancelsTouchesInView(false);
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHidden();
    });
    view()->addGestureRecognizer(tap);
}

void ChangePwdViewController::keyboardHidden() {
    m_changePwdTF->resignFirstResponder();
    m_confirmPwdTF->resignFirstResponder();
}

void ChangePwdViewController::submit() {
    keyboardHidden();
    std::weak_ptr<ChangePwdViewController> weak = sharedAs<ChangePwdViewController>();
    // The delayed step captures only a weak pointer, so a screen that has already closed is not
    // revived to send.
    core::performAfter(shared_from_this(), core::seconds(kSubmitDelay), [weak] {
        if (auto self = weak.lock()) self->nextPage();
    });
}

void ChangePwdViewController::stepAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("", message, nullptr, "确定");
    alert->setDelegate(sharedAs<ChangePwdViewController>());
    alert->show();
}

void ChangePwdViewController::nextPage() {
    // Closed here and reopened only by an alert button, so repeated submits during a request are
    // dropped; the success path shows no alert and leaves the gate closed as it pops away.
    if (!m_isPressed) return;
    m_isPressed = false;
    // Without a network nothing goes on: the alert says why.
    if (Util::getCurrentUserInfo()->connection().networkStatus == 0)
        return stepAlert("网络无法连接，无法完成本操作");
    const std::string password = m_changePwdTF->text();
    // Checks run in this order: either field empty, then the new password failing isValidPassword,
    // then a mismatch; only the first failure is reported.
    if (password.empty() || m_confirmPwdTF->text().empty()) return stepAlert("密码不能为空");
    if (!Util::isValidPassword(password)) return stepAlert("密码长度为6～16位");
    if (password != m_confirmPwdTF->text()) return stepAlert("两次密码输入不一致");
    const FindRequest request = FindRequest::fromRegInfo(Util::getRegData()->regInfo, password);
    // The code proves the number and the digest is the new credential.
    core::Log::addSecret(request.fields["password"].stringValue());
    core::Log::addSecret(request.fields["smscode"].stringValue());
    core::Log::line(format("FindPassword request: %@", request.body()));
    send(request, net::weakCompletion(sharedAs<ChangePwdViewController>(),
                                      [](ChangePwdViewController& self, const net::HttpResponse& response) {
                                          self.answered(response);
                                      }));
}

void ChangePwdViewController::answered(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return stepAlert("操作失败，请重试");
    }
    core::Log::line(format("JSON: %@", response.json));
    const auto answer = FindRequest::read(response.json);
    // An answer that cannot be read counts as state -1 and gets the default refusal.
    const int state = answer ? answer->state : -1;
    core::Log::line(format("https status: %ld", static_cast<long>(state)));
    if (state != 0) return stepAlert(findRefusalMessage(state));
    Toast::makeToastOnKeyWindow("密码修改成功", 1.0, "center");
    // Replaced with an empty dictionary, so the next screen that reads regInfo finds no account or
    // code.
    Util::getRegData()->regInfo = foundation::Value(foundation::Dictionary{});
    if (auto nav = navigationController()) nav->popToRootViewController(true);
}

// Any button on any step alert reopens the gate and lets the user submit again.
void ChangePwdViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    m_isPressed = true;
}

} // namespace school
