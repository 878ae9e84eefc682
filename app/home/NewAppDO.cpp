/*
 * Builds an app record from a dictionary by copying fifteen keys, each through takeJsonField, into
 * the fields of the same name.
 */
#include "home/NewAppDO.h"

#include "home/RecordField.h"

namespace school {

NewAppDO NewAppDO::initWithDict(const foundation::Value& dict) {
    NewAppDO app;
    // Only this field is renamed: the "appId" key fills ID; every other key matches its field's
    // name.
    app.ID = takeJsonField(dict, "appId");
    app.clientId = takeJsonField(dict, "clientId");
    app.platform = takeJsonField(dict, "platform");
    app.userTypes = takeJsonField(dict, "userTypes");
    app.pkg = takeJsonField(dict, "pkg");
    app.name = takeJsonField(dict, "name");
    app.icon = takeJsonField(dict, "icon");
    app.author = takeJsonField(dict, "author");
    app.website = takeJsonField(dict, "website");
    app.info = takeJsonField(dict, "info");
    app.download = takeJsonField(dict, "download");
    app.screens = takeJsonField(dict, "screens");
    app.openUrl = takeJsonField(dict, "openUrl");
    app.otherName = takeJsonField(dict, "otherName");
    app.orderId = takeJsonField(dict, "orderId");
    return app;
}

} // namespace school
