/*
 * Changes the signed-in user's mobile number in two rounds. The code button waits kCheckDelay,
 * then getAuthcodeInfo starts m_countdown and asks the server to send an SMS code to the typed
 * number; answeredCode only reports the outcome. Confirm disables its button, checks the number
 * and code after kCheckDelay, shows an indicator, and after kSendDelay sendChange posts the
 * session id, number and code. answeredChange stores the new number in the session identity, posts
 * kReloadNotification and shows a success alert whose button starts the forced log-out. The
 * controller feeds m_countdown each edit of the number field and the start of each code request.
 */
#include "me/editsjhmViewController.h"

#include "common/requests/SendUpdatePhoneSMSRequest.h"
#include "common/requests/UpdateUserPhoneRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/SmsCodeCountdown.h"
#include "common/widgets/Toast.h"
#include "me/ForcedLogOut.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"

namespace school {

using foundation::format;

namespace {

// Row height; the white panel holds two rows, the new number and the code.
constexpr double kSjhmRow = 50;
constexpr double kSjhmTop = 64;
// The code field gives up the button's width plus margins. With a width of 375, the field spans 15
// to 235 (375 - 45 - 110 = 220 wide), and the button spans 250 to 360, leaving 15 points on each
// side of it.
constexpr double kSjhmCodeButtonWidth = 110;

std::shared_ptr<ui::TextField> makeSjhmField(const ui::Rect& frame, const std::string& placeholder) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    // Both fields use the number pad, since the number and the code are typed as digits only.
    field->setKeyboardType(ui::KeyboardType::NumberPad);
    return field;
}

} // namespace

void editsjhmViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("更换手机号码");
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    std::weak_ptr<editsjhmViewController> weak = sharedAs<editsjhmViewController>();

    m_confirmBtn = ui::Button::create(ui::ButtonType::Custom, {235, 13, 60, 20});
    m_confirmBtn->setTitle("确定");
    m_confirmBtn->titleLabel()->setFont(ui::Font::systemFont(18));
    m_confirmBtn->setTitleColor(ui::Color::white());
    m_confirmBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->confirm();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_confirmBtn));

    m_oldPhoneNum = ui::Label::create();
    m_oldPhoneNum->setFrame({15, kSjhmTop + 10, width - 30, 30});
    m_oldPhoneNum->setFont(ui::Font::systemFont(14));
    m_oldPhoneNum->setTextColor(AccountLook::hintGrey());
    m_oldPhoneNum->setText(format("当前手机号:%@", Util::getCurrentUserInfo()->identity().sjhm));
    view()->addSubview(m_oldPhoneNum);

    auto panel = std::make_shared<ui::View>(ui::Rect{0, kSjhmTop + 50, width, 2 * kSjhmRow});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    m_phoneNumTF = makeSjhmField({15, 0, width - 30, kSjhmRow}, "请输入新的手机号码");
    // Each edit of the new number goes to the countdown through mobileTextFieldEditingChanged.
    m_phoneNumTF->addTarget(weak, ui::ControlEvent::EditingChanged, [weak] {
        if (auto self = weak.lock()) self->mobileTextFieldEditingChanged();
    });
    m_authcodeTF =
        makeSjhmField({15, kSjhmRow, width - 45 - kSjhmCodeButtonWidth, kSjhmRow}, "请输入短信验证码");
    panel->addSubview(m_phoneNumTF);
    panel->addSubview(m_authcodeTF);

    m_smsCodeBtn = SmsCodeCountdown::makeButton(
        {width - 15 - kSjhmCodeButtonWidth, kSjhmRow + 10, kSjhmCodeButtonWidth, 30});
    m_smsCodeBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->getAuthcodeBtnPressed();
    });
    panel->addSubview(m_smsCodeBtn);
    // The countdown object keeps the code button it was built with; the controller keeps it as
    // m_smsCodeBtn too.
    m_countdown = std::make_shared<SmsCodeCountdown>(m_smsCodeBtn);

    // line1Height, line2Height and line3Height.
    AccountLook::addHairline(*panel, 0, width, 0.4);
    AccountLook::addHairline(*panel, kSjhmRow - 0.2, width, 0.4);
    // The bottom line sits half a point above the panel's lower edge and is 0.5 thick, where the
    // other two lines are 0.4.
    AccountLook::addHairline(*panel, 2 * kSjhmRow - 0.5, width, 0.5);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Because touches are not cancelled, a tap that dismisses the keyboard still reaches the
    // button or field under it.
    tap->setCancelsTouchesInView(false);
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHidden();
    });
    view()->addGestureRecognizer(tap);
}

void editsjhmViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The keyboard goes away before the screen leaves, whatever takes its place.
    keyboardHidden();
}

void editsjhmViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // The code is cleared once the screen is gone, so no earlier code is shown when it returns;
    // the typed number stays.
    m_authcodeTF->setText("");
}

void editsjhmViewController::keyboardHidden() {
    m_phoneNumTF->resignFirstResponder();
    m_authcodeTF->resignFirstResponder();
}

void editsjhmViewController::mobileTextFieldEditingChanged() {
    m_countdown->numberChanged(m_phoneNumTF->text());
}

void editsjhmViewController::alert(const std::string& title, const std::string& message) {
    // These alerts have no delegate, so unlike the success alert they never start the log-out.
    std::make_shared<ui::AlertView>(title, message, nullptr, "确定")->show();
}

// --- The SMS code

void editsjhmViewController::getAuthcodeBtnPressed() {
    keyboardHidden();
    std::weak_ptr<editsjhmViewController> weak = sharedAs<editsjhmViewController>();
    core::performAfter(shared_from_this(), core::seconds(kCheckDelay), [weak] {
        if (auto self = weak.lock()) self->getAuthcodeInfo();
    });
}

void editsjhmViewController::getAuthcodeInfo() {
    // When this reports true, nothing else happens: the countdown is not started and no code is
    // requested.
    if (Util::alertIfNetworkUnreachable()) return;
    // The countdown starts before the request is sent, so the button is held even if the request
    // then fails.
    m_countdown->startSmsCodeTimer();
    // The code is requested for the number as it stands in the field at this moment.
    const SendUpdatePhoneSMSRequest request{Util::getCurrentUserInfo()->ssid(), m_phoneNumTF->text()};
    send(request, net::weakCompletion(sharedAs<editsjhmViewController>(),
                                      [](editsjhmViewController& self, const net::HttpResponse& response) {
                                          self.answeredCode(response);
                                      }));
}

void editsjhmViewController::answeredCode(const net::HttpResponse& response) {
    // Whatever the answer, the countdown runs on: the next code waits its 60 s.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return alert("", "操作失败，请重试");
    }
    core::Log::line(format("JSON: %@", response.json));
    const auto answer = SendUpdatePhoneSMSRequest::read(response.json);
    // An answer that cannot be read becomes -1 and falls to the default message; the value is
    // logged either way.
    const int err = answer ? answer->err : -1;
    core::Log::line(format("https status: %ld", static_cast<long>(err)));
    switch (err) {
    case 0:
        return Toast::makeToastOnKeyWindow("短信验证码发送成功", 2.0, "center");
    case 2:
        return alert("温馨提示", "该手机号未注册过帐号");
    case 8:
        return alert("温馨提示", "短信验证码发送失败，请重试");
    case 10:
        return alert("温馨提示", "帐号不存在");
    case 16:
        return alert("温馨提示", "短信发送失败");
    case 37:
        // The number in this message is read from the field when the answer arrives, not when the
        // code was requested.
        return alert("温馨提示", format("您想修改的手机号码%@为当前的手机号码！", m_phoneNumTF->text()));
    default:
        return alert("温馨提示", "操作失败，请重试");
    }
}

// --- The change

void editsjhmViewController::confirm() {
    keyboardHidden();
    // Confirm stays disabled from the tap until a check fails (checkPhoneNum) or the change's
    // answer arrives (endWait).
    m_confirmBtn->setEnabled(false);
    std::weak_ptr<editsjhmViewController> weak = sharedAs<editsjhmViewController>();
    core::performAfter(shared_from_this(), core::seconds(kCheckDelay), [weak] {
        auto self = weak.lock();
        // If the screen is gone or a check fails, nothing more happens; checkPhoneNum has already
        // shown the alert and re-enabled the button.
        if (!self || !self->checkPhoneNum()) return;
        self->m_HUD = AccountLook::showSendingIndicator(*self->view());
        // The second wait runs with the indicator showing; a second weak lock makes sure a popped
        // screen sends nothing.
        core::performAfter(self, core::seconds(kSendDelay), [weak] {
            if (auto again = weak.lock()) again->sendChange();
        });
    });
}

bool editsjhmViewController::checkPhoneNum() {
    // The number is checked first, and the code is checked only when the number passes, so at most
    // one message is shown.
    const char* message = !Util::isValidMobileNumber(m_phoneNumTF->text()) ? "请输入有效的手机号码"
                          : !Util::isValidSmsCode(m_authcodeTF->text()) ? "请输入有效的短信验证码"
                                                                        : nullptr;
    if (!message) return true;
    alert("", message);
    m_confirmBtn->setEnabled(true);
    return false;
}

void editsjhmViewController::endWait() {
    AccountLook::hideIndicator(m_HUD);
    m_confirmBtn->setEnabled(true);
}

void editsjhmViewController::sendChange() {
    auto user = Util::getCurrentUserInfo();
    // With no network status or no session id, the wait ends and an alert is shown; nothing is
    // sent.
    if (user->connection().networkStatus == 0 || user->ssid().empty()) {
        endWait();
        return alert("", "无法连接到网络，请稍后再试");
    }
    const UpdateUserPhoneRequest request{user->ssid(), m_phoneNumTF->text(), m_authcodeTF->text()};
    // The code proves the number: it stays out of the log.
    core::Log::addSecret(request.smscode);
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<UpdateUserPhoneRequest>(), request.body()));
    // The number is captured with the request, so a success stores and shows the number that was
    // sent, not the field's later text.
    send(request, net::weakCompletion(sharedAs<editsjhmViewController>(),
                                      [phone = request.phone](editsjhmViewController& self,
                                                              const net::HttpResponse& response) {
                                          self.answeredChange(response, phone);
                                      }));
}

void editsjhmViewController::answeredChange(const net::HttpResponse& response, const std::string& phone) {
    // endWait runs on every answer, so the indicator goes and confirm is enabled again even on
    // success. A transport failure is logged with no alert.
    endWait();
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    core::Log::line(format("手机号码HTTPS Response: %@", response.json));
    const auto answer = UpdateUserPhoneRequest::read(response.json);
    const int err = answer ? answer->err : -1;
    std::string message;
    // Codes 0, 34 and 35 all count as success and differ only in the message shown; 36 and every
    // other code show a failure and leave the session unchanged.
    switch (err) {
    case 0:
        message = format("更换手机号为:%@", phone);
        break;
    case 34:
        message = "此手机号由家长使用，绑定登录教师请使用0+手机号";
        break;
    case 35:
        message = "此手机号由教师使用，绑定登录教师请使用0+手机号";
        break;
    case 36:
        return alert("更换失败", "号码已绑定其他用户暂不能使用");
    default:
        return alert("更换失败", "本次操作失败，请重试");
    }
    // The session is updated before the notification is posted, so observers that reload read the
    // new number.
    Util::getCurrentUserInfo()->identity().sjhm = phone;
    foundation::NotificationCenter::defaultCenter().post(kReloadNotification);
    auto success = std::make_shared<ui::AlertView>("更换成功", message, nullptr, "确定");
    // Only the success alert has this controller as delegate, so only it can reach the log-out.
    success->setDelegate(sharedAs<editsjhmViewController>());
    success->show();
}

void editsjhmViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    // Any button of the success alert ends the session.
    forcedLogOut();
}

} // namespace school
