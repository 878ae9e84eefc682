#include "common/records/NewAppDO.h"

#include <string_view>

namespace school {

namespace {

// A null value becomes an empty text, as in the message home's other records.
foundation::Value newAppField(const foundation::Value& dict, std::string_view key) {
    const foundation::Value& value = dict[key];
    if (value.isNull()) return foundation::Value("");
    return value;
}

} // namespace

NewAppDO NewAppDO::initWithDict(const foundation::Value& dict) {
    NewAppDO app;
    app.ID = newAppField(dict, "appId");
    app.clientId = newAppField(dict, "clientId");
    app.platform = newAppField(dict, "platform");
    app.userTypes = newAppField(dict, "userTypes");
    app.pkg = newAppField(dict, "pkg");
    app.name = newAppField(dict, "name");
    app.icon = newAppField(dict, "icon");
    app.author = newAppField(dict, "author");
    app.website = newAppField(dict, "website");
    app.info = newAppField(dict, "info");
    app.download = newAppField(dict, "download");
    app.screens = newAppField(dict, "screens");
    app.openUrl = newAppField(dict, "openUrl");
    app.otherName = newAppField(dict, "otherName");
    app.orderId = newAppField(dict, "orderId");
    return app;
}

} // namespace school
