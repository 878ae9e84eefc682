#include "apps/aboutWebPageViewController.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"

namespace school {

using foundation::Value;

const std::vector<std::string>& aboutWebPageViewController::handlerNames() {
    static const std::vector<std::string> names = {
        "getVersion",    "chooseImage",  "startRecord", "post",           "playVoice",
        "stopVoice",     "previewImage", "getLocation", "getNetworkType", "scanQRCode",
        "makePhoneCall", "createMenu",   "dismissMenu", "downloadFile",   "openUI",
    };
    return names;
}

void aboutWebPageViewController::defaultHandler(const Value& data,
                                                const PageScriptBridge::ResponseCallback& respond) {
    core::Log::line(foundation::format("ObjC received message from JS: %@", data));
    respond(Value("Response for message from ObjC"));
}

// Every native handler of the page is registered here, on each new bridge, in this order.
// Until a handler does its work it answers {"status": "0"}.
void aboutWebPageViewController::registerHandlers(PageScriptBridge& bridge) {
    for (const std::string& name : handlerNames()) {
        bridge.registerHandler(name,
                               [name](const Value& data, const PageScriptBridge::ResponseCallback& respond) {
                                   core::Log::line(foundation::format("%@ called: %@", name, data));
                                   respond(Value::object({{"status", "0"}}));
                               });
    }
}

} // namespace school
