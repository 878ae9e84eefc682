/*
 * Runs the password change for the signed-in user. viewDidLoad builds a three-row form (the
 * account shown read-only, then the old and new password), an eye button for the new password, and
 * a commit button in the navigation bar. A commit tap disables that button; after kCheckDelay,
 * delayAction runs the local checks, and if they pass, sendRequestOfXGMM posts both MD5 digests
 * with the session id. answered stores the new digest on success and shows an alert whose button
 * starts the forced log-out. Every failure path calls alert or re-enables the button, so commit
 * stays disabled only while a request or the success alert is pending.
 */
#include "me/changePswViewController.h"

#include "common/longconn/StringMd5.h"
#include "common/requests/UpdatePswOnlineRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/AccountLook.h"
#include "me/ForcedLogOut.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"

namespace school {

using foundation::format;

namespace {

// Height of each form row; the white panel is three of them tall.
constexpr double kFieldHeight = 50;
constexpr double kPanelTop = 84;

std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder, bool secure) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    field->setSecureTextEntry(secure);
    return field;
}

} // namespace

void changePswViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("修改密码");
    // The new password starts hidden, matching the toggle image set to its hidden state below.
    m_isSecure = true;
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();

    // The form: the account, then the two passwords, with lines between the rows.
    m_backgroungView = std::make_shared<ui::View>(ui::Rect{0, kPanelTop, width, 3 * kFieldHeight});
    m_backgroungView->setBackgroundColor(ui::Color::white());
    view()->addSubview(m_backgroungView);
    m_accountTF = makeField({15, 0, width - 30, kFieldHeight}, "", false);
    // The account comes from the session identity and the field is disabled, so it only shows the
    // account.
    m_accountTF->setText(Util::getCurrentUserInfo()->identity().account);
    m_accountTF->setEnabled(false);
    m_oldPswTF = makeField({15, kFieldHeight, width - 30, kFieldHeight}, "请输入旧密码", true);
    // This field is 45 points narrower than the others to leave room for the eye button at width -
    // 50.
    m_NewPswTF = makeField({15, 2 * kFieldHeight, width - 75, kFieldHeight}, "请输入新密码（6～16位）", true);
    for (const auto& field : {m_accountTF, m_oldPswTF, m_NewPswTF})
        m_backgroungView->addSubview(field);
    // line1Height and line2Height: 0.4 points.
    AccountLook::addHairline(*m_backgroungView, kFieldHeight - 0.2, width, 0.4);
    AccountLook::addHairline(*m_backgroungView, 2 * kFieldHeight - 0.2, width, 0.4);
    m_changePasswordState =
        ui::Button::create(ui::ButtonType::Custom, {width - 50, 2 * kFieldHeight + 10, 30, 30});
    AccountLook::setPasswordToggleImage(*m_changePasswordState, true);
    // Every handler captures this weak pointer, so a button, a gesture or a timer does not keep a
    // popped screen alive or act on it.
    std::weak_ptr<changePswViewController> weak = sharedAs<changePswViewController>();
    m_changePasswordState->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->changeStateBtnPressed();
    });
    m_backgroungView->addSubview(m_changePasswordState);
    AccountLook::addHairline(*m_backgroungView, 0, width, 0.5);
    AccountLook::addHairline(*m_backgroungView, m_backgroungView->bounds().height() - 0.4, width, 0.4);

    // Only the two password fields get this controller as delegate; the account field cannot be
    // edited.
    m_oldPswTF->setDelegate(weak);
    m_NewPswTF->setDelegate(weak);

    // A tap anywhere on the view dismisses the keyboard.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHidden();
    });
    view()->addGestureRecognizer(tap);

    m_commitBtn = ui::Button::create(ui::ButtonType::Custom, {0, 0, 50, 30});
    m_commitBtn->setTitle("确定");
    m_commitBtn->setTitleColor(ui::Color::white());
    m_commitBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->done();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_commitBtn));
}

void changePswViewController::keyboardHidden() {
    m_oldPswTF->resignFirstResponder();
    m_NewPswTF->resignFirstResponder();
}

void changePswViewController::done() {
    keyboardHidden();
    // From the tap until the answer or a failed check: one change at a time.
    m_commitBtn->setEnabled(false);
    std::weak_ptr<changePswViewController> weak = sharedAs<changePswViewController>();
    // The checks run after the delay; if the screen is gone by then, the weak lock fails and
    // nothing runs.
    core::performAfter(shared_from_this(), core::seconds(kCheckDelay), [weak] {
        if (auto self = weak.lock()) self->delayAction();
    });
}

void changePswViewController::alert(const std::string& title, const std::string& message,
                                    const std::string& button) {
    // Besides showing the message, this hides any sending indicator and re-enables commit, so each
    // refusal leaves the form ready to submit again.
    waitViewHide();
    m_commitBtn->setEnabled(true);
    std::make_shared<ui::AlertView>(title, message, nullptr, button)->show();
}

void changePswViewController::delayAction() {
    auto user = Util::getCurrentUserInfo();
    const std::string& oldPassword = m_oldPswTF->text();
    const std::string& newPassword = m_NewPswTF->text();
    // The session keeps the digest of the password it logged in with.
    if (md5HexDigest(oldPassword) != user->password()) return alert("错误", "旧密码不正确");
    if (oldPassword.empty() || newPassword.empty()) return alert("", "密码不能为空");
    if (!Util::isValidPassword(newPassword)) return alert("", "密码长度为6～16位");
    // With no network status or no session id, no request can be made; the indicator has not been
    // shown yet, so alert has nothing to hide.
    if (user->connection().networkStatus == 0 || user->ssid().empty())
        return alert("无法连接到服务器，请稍后再试", "");
    // The indicator goes up before the send and stays until answered hides it.
    waitViewShow();
    sendRequestOfXGMM();
}

void changePswViewController::sendRequestOfXGMM() {
    auto user = Util::getCurrentUserInfo();
    // The digests are taken from the field texts as they stand at send time.
    const UpdatePswOnlineRequest request{md5HexDigest(m_oldPswTF->text()), md5HexDigest(m_NewPswTF->text()),
                                         user->ssid()};
    // Both digests are credentials (the session id is masked already).
    core::Log::addSecret(request.oldpassword);
    core::Log::addSecret(request.password);
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<UpdatePswOnlineRequest>(), request.body()));
    // The answer reaches answered only while the controller still lives. The new digest is
    // captured here, so a success stores exactly the digest that was sent, even if the field
    // changes while the request is out.
    send(request, net::weakCompletion(sharedAs<changePswViewController>(),
                                      [digest = request.password](changePswViewController& self,
                                                                  const net::HttpResponse& response) {
                                          self.answered(response, digest);
                                      }));
}

void changePswViewController::answered(const net::HttpResponse& response, const std::string& newDigest) {
    // On a transport failure the screen only logs it, hides the indicator and re-enables commit;
    // no alert is shown.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        waitViewHide();
        m_commitBtn->setEnabled(true);
        return;
    }
    core::Log::line(format("HTTPS Response: %@", response.json));
    waitViewHide();
    const auto answer = UpdatePswOnlineRequest::read(response.json);
    // An answer that cannot be read becomes -1, which takes the default "修改失败" path.
    const int state = answer ? answer->state : -1;
    switch (state) {
    case 0: {
        // The new digest, as the log-in keeps it; the typed text is never kept. The offline
        // log-in's hash follows it now: the forced log-out comes next, and the next log-in may
        // be an offline one.
        Util::getCurrentUserInfo()->setPassword(newDigest);
        // The database writes the hash from the session record, so the session must hold the new
        // digest before this line.
        UserDatabase(Util::getCurrentUserInfo()).writePasswordHash();
        auto success = std::make_shared<ui::AlertView>("修改成功", "", nullptr, "确定");
        // Only the success alert has this controller as delegate; the failure alerts from alert()
        // have none, so they never log out.
        success->setDelegate(sharedAs<changePswViewController>());
        success->show();
        return;
    }
    case 13:
        return alert("", "绑定码无效，请稍后再试", "我知道了");
    case 14:
        return alert("", "短信验证码无效，请重新获取", "我知道了");
    default:
        return alert("", "修改失败，请重试", "我知道了");
    }
}

void changePswViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    forcedLogOut();
}

void changePswViewController::changeStateBtnPressed() {
    // The toggle acts on the new-password field only; the old password stays masked.
    AccountLook::togglePasswordVisibility(*m_NewPswTF, *m_changePasswordState, m_isSecure);
}

void changePswViewController::waitViewShow() {
    // Any indicator already shown is hidden without animation first, so only one is ever on
    // screen.
    if (m_HUD) m_HUD->hide(false);
    m_HUD = AccountLook::showSendingIndicator(*view());
}

void changePswViewController::waitViewHide() {
    AccountLook::hideIndicator(m_HUD);
}

} // namespace school
