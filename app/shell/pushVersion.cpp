/*
 * Builds the device and version fields from the main bundle, the current device and the session
 * record, and posts them with the session id as a PushVersionRequest. The static entry points
 * reach the instance that the environment holds. The response callback captures nothing, so it
 * logs the outcome without needing that instance.
 */
#include "shell/pushVersion.h"

#include "common/environment/AppEnvironment.h"
#include "common/requests/PushVersionRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Log.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Device.h"

namespace school {

using foundation::format;
using foundation::Value;

std::shared_ptr<pushVersion> pushVersion::sharedModel() {
    return AppEnvironment::current().instance<pushVersion>();
}

void pushVersion::applePush() {
    sharedModel()->pushVersionToServer();
}

// systemType here and type in deviceBody are both fixed at 1; version here is the display version
// string, while deviceBody carries the build number.
Value pushVersion::deviceFields() {
    const auto& bundle = foundation::Bundle::main();
    return Value::object({
        {"systemType", 1},
        {"version", bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").describe()},
        {"deviceToken", Util::getCurrentUserInfo()->connection().deviceToken},
        {"deviceID", ui::Device::current().identifierForVendor()},
        {"systemVersion", ui::Device::current().systemVersion()},
        {"deviceModel", Util::getDeviceModel()},
    });
}

Value pushVersion::deviceBody() {
    return Value::object({
        {"version",
         numberWithString(foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion"))},
        {"type", 1},
        {"data", deviceFields()},
    });
}

void pushVersion::pushVersionToServer() {
    const PushVersionRequest request{Util::getCurrentUserInfo()->ssid(), deviceFields()};
    core::Log::line(format("pushVersion Request >>> %@\n%@", urlOf<PushVersionRequest>(), request.body()));
    // Transport failures, unreadable answers and the statuses -1, 0, 3 and 7 each log one line;
    // any other status logs nothing.
    send(request, [](const net::HttpResponse& response) {
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        const auto answer = PushVersionRequest::read(response.json);
        if (!answer) {
            core::Log::line(format("Error: %@", answer.error().message));
            return;
        }
        switch (answer->status) {
        case -1:
            core::Log::line("pushVersion:失败");
            break;
        case 0:
            core::Log::line("pushVersion:成功");
            break;
        case 3:
            core::Log::line("pushVersion:服务器异常");
            break;
        case 7:
            core::Log::line("pushVersion:ssid不存在");
            break;
        default:
            break;
        }
    });
}

} // namespace school
