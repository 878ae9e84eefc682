/*
 * Makes a tile model from one row dictionary, as rows() gives it, taking each field through
 * NewAppDO::takeField, which applies the header's rule for null and missing keys. The row's appId
 * becomes ID and its name becomes title, while the picture is read from an "imageResString" key.
 * destinationClass is never set here, so it stays empty.
 */
#include "apps/SDHomeGridItemModel.h"

#include "common/records/NewAppDO.h"

namespace school {

SDHomeGridItemModel SDHomeGridItemModel::initWithDict(const foundation::Value& dict) {
    SDHomeGridItemModel model;
    model.ID = NewAppDO::takeField(dict, "appId");
    model.clientId = NewAppDO::takeField(dict, "clientId");
    model.platform = NewAppDO::takeField(dict, "platform");
    model.userTypes = NewAppDO::takeField(dict, "userTypes");
    model.pkg = NewAppDO::takeField(dict, "pkg");
    model.title = NewAppDO::takeField(dict, "name");
    model.imageResString = NewAppDO::takeField(dict, "imageResString");
    model.author = NewAppDO::takeField(dict, "author");
    model.website = NewAppDO::takeField(dict, "website");
    model.info = NewAppDO::takeField(dict, "info");
    model.download = NewAppDO::takeField(dict, "download");
    model.screens = NewAppDO::takeField(dict, "screens");
    model.openUrl = NewAppDO::takeField(dict, "openUrl");
    model.otherName = NewAppDO::takeField(dict, "otherName");
    model.orderId = NewAppDO::takeField(dict, "orderId");
    return model;
}

} // namespace school
