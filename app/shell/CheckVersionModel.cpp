/*
 * Runs the start-up version check. checkVersion sends the device body as an AppVersionRequest, and
 * answered picks from the status how the log-in goes on. showTip raises an alert whose dismissal,
 * through alertViewDidDismissWithButtonIndex, either continues the log-in or opens the update
 * address kept from the answer. The alert stays in m_tip so a forced update can show it again.
 */
#include "shell/CheckVersionModel.h"

#include "common/environment/AppEnvironment.h"
#include "common/requests/AppVersionRequest.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "shell/pushVersion.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Posts a notification by name, with no object or payload.
void post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name);
}

} // namespace

std::shared_ptr<CheckVersionModel> CheckVersionModel::sharedModel() {
    return AppEnvironment::current().instance<CheckVersionModel>();
}

// The shared instance keeps the callback and runs the check; a second call replaces the callback
// and sends another request.
void CheckVersionModel::checkVersioinWith(std::function<void()> completion) {
    auto model = sharedModel();
    model->m_completion = std::move(completion);
    model->checkVersion();
}

void CheckVersionModel::checkVersion() {
    const AppVersionRequest request{pushVersion::deviceBody()};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<AppVersionRequest>(), request.body()));
    // The answer reaches answered through weakCompletion bound to this model.
    send(request,
         net::weakCompletion(shared_from_this(),
                             [](CheckVersionModel& self, const net::HttpResponse& r) { self.answered(r); }));
}

void CheckVersionModel::answered(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("GetVersion Error: %@", response.error));
        // Without a network the log-in screen has already logged in offline.
        if (Util::getCurrentUserInfo()->connection().networkStatus != 0)
            post(Notifications::kFillInLastLoginData);
        return;
    }
    core::Log::line(format("HTTPS Response: %@", response.json));
    // Every field is optional: reading cannot fail.
    const auto answer = AppVersionRequest::read(response.json).valueOr({});
    // Kept for every status, so either update alert can open it later.
    m_strVersionsUrl = answer.url;
    switch (answer.status) {
    // Statuses 0 and 1 both let the log-in go on; only the logged text differs.
    case 0:
        core::Log::line("版本不对");
        post(Notifications::kFillInLastLoginData);
        break;
    case 1:
        core::Log::line("当前是最新版本");
        post(Notifications::kFillInLastLoginData);
        break;
    case 2:
        showTip("当前版本已有更新，是否前往更新", "否", {"是"}, kOptionalUpdateTag);
        break;
    case 3:
        // No cancel button, so the only choice is the update.
        showTip("当前版本太低，请前往更新", std::nullopt, {"是"}, kForcedUpdateTag);
        break;
    // An unknown status, e.g. 4, ends the check without going on to the log-in.
    default:
        post(kCheckEndedWithoutLoginNotification);
        break;
    }
}

void CheckVersionModel::showTip(const std::string& message, std::optional<std::string> cancel,
                                std::vector<std::string> others, int tag) {
    m_tip = std::make_shared<ui::AlertView>(std::string(), message, nullptr, std::move(cancel),
                                            std::move(others));
    // The model answers the alert's dismissal, and the tag tells which alert it was.
    m_tip->setDelegate(shared_from_this());
    m_tip->setTag(tag);
    m_tip->show();
}

void CheckVersionModel::openUpdateAddress() const {
    // Only web addresses: the answer comes from outside.
    if (!ui::Application::shared().openURL(m_strVersionsUrl))
        core::Log::line(format("update address not opened: %@", m_strVersionsUrl));
}

void CheckVersionModel::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int buttonIndex) {
    switch (alertView.tag()) {
    case kOptionalUpdateTag:
        // Index 0 continues the log-in; index 1 opens the update page and ends the check; any
        // other index does nothing.
        if (buttonIndex == 0) {
            post(Notifications::kFillInLastLoginData);
        } else if (buttonIndex == 1) {
            openUpdateAddress();
            post(kCheckEndedWithoutLoginNotification);
        }
        break;
    case kForcedUpdateTag:
        // Every dismissal of the forced alert opens the address and shows the same alert again, so
        // it never stays closed.
        openUpdateAddress();
        if (m_tip) m_tip->show();
        break;
    default:
        break;
    }
}

} // namespace school
