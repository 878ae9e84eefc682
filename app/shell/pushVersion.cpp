#include "shell/pushVersion.h"

#include "platform/core/Log.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Device.h"
#include "common/session/AppConfig.h"
#include "common/requests/HttpManager.h"
#include "common/widgets/TextHelpers.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"

#include <mutex>

namespace school {

using foundation::format;
using foundation::Value;

std::shared_ptr<pushVersion> pushVersion::sharedModel() {
    static std::once_flag once;
    static std::shared_ptr<pushVersion> model;
    std::call_once(once, [] { model = std::make_shared<pushVersion>(); });
    return model;
}

void pushVersion::applePush() {
    sharedModel()->pushVersionToServer();
}

Value pushVersion::deviceFields() {
    const auto& bundle = foundation::Bundle::main();
    return Value::object({
        {"systemType", 1},
        {"version", bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").describe()},
        {"deviceToken", Util::getCurrentUserInfo()->deviceToken},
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
    const Value body =
        Value::object({{"ssid", Util::getCurrentUserInfo()->ssid()}, {"data", deviceFields()}});
    const std::string url = format("%@%@", AppConfig::securityServer(), "/pushVersion");
    core::Log::line(format("pushVersion Request >>> %@\n%@", url, body));
    HttpManager::shared()->postJson(url, body, [](const net::HttpResponse& response) {
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        switch (response.json["status"].intValue()) {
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

}  // namespace school
