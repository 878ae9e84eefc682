#include "me/ForcedLogOut.h"

#include "common/requests/LogoutRequest.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

namespace school {

namespace {

void postLogOut() {
    Util::getCurrentUserInfo()->connection().isLogining = false;
    foundation::NotificationCenter::defaultCenter().post(Notifications::kLogOut);
}

} // namespace

void forcedLogOut() {
    auto user = Util::getCurrentUserInfo();
    if (user->connection().networkStatus == 0 || user->ssid().empty()) {
        postLogOut();
        return;
    }
    // Nothing of a screen is held: the log-out goes on when the screen that asked is gone.
    send(LogoutRequest{user->ssid()}, [](const net::HttpResponse& response) {
        if (response.ok())
            core::Log::line(foundation::format("JSON: %@", response.json));
        else
            core::Log::line(foundation::format("Error: %@", response.error));
        postLogOut();
    });
}

} // namespace school
