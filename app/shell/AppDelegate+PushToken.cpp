/*
 * Sends the device body to the server as a PutTokenRequest; only a failed answer is logged, and a
 * successful one is ignored.
 */
#include "common/requests/PutTokenRequest.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "shell/AppDelegate.h"
#include "shell/pushVersion.h"

namespace school {

void AppDelegate::pushToken() {
    send(PutTokenRequest{pushVersion::deviceBody()}, [](const net::HttpResponse& response) {
        if (!response.ok()) core::Log::line(foundation::format("PutToken Error: %@", response.error));
    });
}

} // namespace school
