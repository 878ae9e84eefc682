#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "common/session/AppConfig.h"
#include "shell/AppDelegate.h"
#include "common/requests/HttpManager.h"
#include "shell/pushVersion.h"

namespace school {

void AppDelegate::pushToken() {
    const std::string url = foundation::format("%@%@", AppConfig::apiServer(), "/app/putToken");
    HttpManager::shared()->postJson(url, pushVersion::deviceBody(), [](const net::HttpResponse& response) {
        if (!response.ok()) core::Log::line(foundation::format("PutToken Error: %@", response.error));
    });
}

}  // namespace school
