/*
 * Builds an app record from a JSON object, taking each of fifteen keys through takeField. A JSON
 * null becomes an empty text, and every other value is kept as it came.
 */
#include "common/records/NewAppDO.h"

namespace school {

foundation::Value NewAppDO::takeField(const foundation::Value& dict, std::string_view key) {
    const foundation::Value& value = dict[key];
    // Only an explicit null is replaced; a missing key passes through as whatever the lookup gives
    // for it.
    if (value.isNull()) return foundation::Value("");
    return value;
}

NewAppDO NewAppDO::initWithDict(const foundation::Value& dict) {
    NewAppDO app;
    // The JSON key "appId" fills ID; every other field takes the key of its own name.
    app.ID = takeField(dict, "appId");
    app.clientId = takeField(dict, "clientId");
    app.platform = takeField(dict, "platform");
    app.userTypes = takeField(dict, "userTypes");
    app.pkg = takeField(dict, "pkg");
    app.name = takeField(dict, "name");
    app.icon = takeField(dict, "icon");
    app.author = takeField(dict, "author");
    app.website = takeField(dict, "website");
    app.info = takeField(dict, "info");
    app.download = takeField(dict, "download");
    app.screens = takeField(dict, "screens");
    app.openUrl = takeField(dict, "openUrl");
    app.otherName = takeField(dict, "otherName");
    app.orderId = takeField(dict, "orderId");
    return app;
}

} // namespace school
