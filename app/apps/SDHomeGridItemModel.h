#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace school {

// One tile of the draggable home grid: a web application as a NewApp row lists it. Fields are
// kept as they come; a null becomes an empty text, a missing key leaves its field nothing.
struct SDHomeGridItemModel {
    foundation::Value ID; // "appId"
    foundation::Value clientId;
    foundation::Value platform;
    foundation::Value userTypes;
    foundation::Value pkg;
    foundation::Value title;          // "name"
    foundation::Value imageResString; // the tile picture's address
    foundation::Value author;
    foundation::Value website;
    foundation::Value info;
    foundation::Value download;
    foundation::Value screens;
    foundation::Value openUrl;
    foundation::Value otherName;
    foundation::Value orderId;
    // A screen to open in place of the address; nothing sets it.
    std::string destinationClass;

    static SDHomeGridItemModel initWithDict(const foundation::Value& dict);
};

} // namespace school
