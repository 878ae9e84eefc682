/*
 * Sends the sign-up registration built from the session's sign-up pad and handles its answer for
 * whichever step controller sent it. The sender is held only weakly, so an answer that arrives
 * after the step has closed just hides the indicator and stops. A transport failure or a nonzero
 * state runs the caller's refused callback and shows one alert. State 0 writes the new session id,
 * account, uid and password digest into the current user, runs beforeFinish and pushes the finish
 * step.
 */
#include "signup/RegRegistration.h"

#include "common/longconn/StringMd5.h"
#include "common/requests/RegRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "signup/RegFinishViewController.h"

namespace school {

using foundation::format;

namespace {

// Maps a refusal state to its alert text. Any state not listed gets the general retry message,
// including the -1 used when the answer could not be read.
const char* regRefusalMessage(int state) {
    switch (state) {
    case 5:
        return "激活码无效";
    case 6:
        return "验证码不正确，请重新输入";
    case 12:
        return "帐号已被注册过";
    case 14:
        return "短信验证码无效";
    case 20:
        return "手机号码已注册";
    default:
        return "注册失败，请重试";
    }
}

void regAlert(const std::string& message, const std::string& button = "确定") {
    std::make_shared<ui::AlertView>("", message, nullptr, button)->show();
}

} // namespace

void RegRegistration::send(const std::shared_ptr<ui::ViewController>& sender, std::function<void()> refused,
                           std::function<void()> beforeFinish) {
    const foundation::Value& regInfo = Util::getRegData()->regInfo;
    const RegRequest request = RegRequest::fromRegInfo(regInfo);
    // The digest is a credential like the typed password.
    core::Log::addSecret(request.fields["password"].stringValue());
    // Boxed in a shared pointer, so the completion and this call work on the same indicator slot,
    // which hideIndicator receives by reference.
    auto indicator = std::make_shared<std::shared_ptr<ui::ProgressHUD>>(
        AccountLook::showSendingIndicator(*sender->view()));
    std::weak_ptr<ui::ViewController> weak = sender;
    school::send(request, [weak, indicator, refused = std::move(refused),
                           beforeFinish = std::move(beforeFinish)](const net::HttpResponse& response) {
        auto self = weak.lock();
        // Hidden before the sender check, so the indicator goes away even if the step was closed
        // while the request was out.
        AccountLook::hideIndicator(*indicator);
        if (!self) return;
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            if (refused) refused();
            return regAlert("网络异常，请稍后重试", "我知道了");
        }
        const auto answer = RegRequest::read(response.json);
        // The new session id is masked before the answer that carries it is logged.
        if (answer && answer->state == 0) core::Log::addSecret(answer->ssid);
        core::Log::line(format("JSON: %@", response.json));
        if (!answer || answer->state != 0) {
            if (refused) refused();
            return regAlert(regRefusalMessage(answer ? answer->state : -1));
        }
        auto user = Util::getCurrentUserInfo();
        user->setSsid(answer->ssid);
        user->identity().account = answer->account;
        user->identity().uid = answer->uid;
        // As the log-in keeps it: the digest, never the typed text.
        user->setPassword(md5HexDigest(Util::getRegData()->regInfo["password"].stringValue()));
        if (beforeFinish) beforeFinish();
        if (auto nav = self->navigationController())
            nav->pushViewController(std::make_shared<RegFinishViewController>(), true);
    });
}

} // namespace school
