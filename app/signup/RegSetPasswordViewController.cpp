/*
 * Builds and runs the student's password step: one password row with a show/hide toggle, the 注册
 * button and the agreement links below it. On send, the password is checked, masked in the log and
 * stored in the sign-up pad. RegRegistration then sends the request with this controller as
 * sender. The button stays disabled until a refusal turns it back on.
 */
#include "signup/RegSetPasswordViewController.h"

#include "common/session/RegData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "signup/RegAgreement.h"
#include "signup/RegRegistration.h"

namespace school {

namespace {

constexpr double kRegPasswordTop = 84;
constexpr double kRegPasswordRow = 50;

} // namespace

void RegSetPasswordViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("设置密码");
    // Starts hidden, matching the secure entry and the toggle image set below. The toggle flips
    // this flag together with the field and its image.
    m_isSecure = true;
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    std::weak_ptr<RegSetPasswordViewController> weak = sharedAs<RegSetPasswordViewController>();

    auto panel = std::make_shared<ui::View>(ui::Rect{0, kRegPasswordTop, width, kRegPasswordRow});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    m_passwordTF = std::make_shared<ui::TextField>(ui::Rect{15, 0, width - 75, kRegPasswordRow});
    m_passwordTF->setPlaceholder("请设置密码（6～16位）");
    m_passwordTF->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    m_passwordTF->setSecureTextEntry(true);
    m_passwordTF->setDelegate(weak);
    panel->addSubview(m_passwordTF);
    m_changePasswordState = ui::Button::create(ui::ButtonType::Custom, {width - 50, 10, 30, 30});
    AccountLook::setPasswordToggleImage(*m_changePasswordState, true);
    m_changePasswordState->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->changeStateBtnPressed();
    });
    panel->addSubview(m_changePasswordState);
    // lineHeight.
    AccountLook::addHairline(*panel, kRegPasswordRow - 0.5, width, 0.5);

    m_commitBtn =
        AccountLook::makeActionButton({15, kRegPasswordTop + kRegPasswordRow + 30, width - 30, 42}, "注册");
    m_commitBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->commitBtnPressed();
    });
    view()->addSubview(m_commitBtn);
    // The links start 15 below the send button: 84 + 50 + 30 + 42 + 15 = 221.
    auto links = RegAgreement::add(sharedAs<ui::ViewController>(), m_commitBtn->frame().maxY() + 15, width);
    m_clauseBtn = links.clauseBtn;
    m_policyBtn = links.policyBtn;
}

void RegSetPasswordViewController::commitBtnPressed() {
    const std::string password = m_passwordTF->text();
    if (!Util::isValidPassword(password)) {
        std::make_shared<ui::AlertView>("", "密码长度为6～16位", nullptr, "确定")->show();
        return;
    }
    // Disabled before the request, so repeated taps send nothing. Only the refused callback
    // enables it again.
    m_commitBtn->setEnabled(false);
    // From here on, the typed password is masked in every log line.
    core::Log::addSecret(password);
    Util::getRegData()->regInfo.set("password", password);
    std::weak_ptr<RegSetPasswordViewController> weak = sharedAs<RegSetPasswordViewController>();
    RegRegistration::send(sharedAs<ui::ViewController>(), [weak] {
        // Weak, so a refusal that arrives after the step has closed does nothing.
        if (auto self = weak.lock()) self->m_commitBtn->setEnabled(true);
    });
}

void RegSetPasswordViewController::changeStateBtnPressed() {
    AccountLook::togglePasswordVisibility(*m_passwordTF, *m_changePasswordState, m_isSecure);
}

void RegSetPasswordViewController::clauseBtnPressed() {
    RegAgreement::open(*this);
}

} // namespace school
