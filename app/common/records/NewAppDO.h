#pragma once

#include "platform/foundation/Value.h"

#include <string_view>

namespace school {

// One app of the service: the "app" of a notice's payload, and the apps tab's record (made
// from a NewApp row by the same initializer). Values are kept as the JSON gives them; a JSON
// null becomes an empty text.
struct NewAppDO {
    foundation::Value ID; // "appId"
    foundation::Value clientId;
    foundation::Value platform; // "web": opened inside the client; anything else is native
    foundation::Value userTypes;
    foundation::Value pkg;
    foundation::Value name;
    foundation::Value icon;
    foundation::Value author;
    foundation::Value website;
    foundation::Value info;
    foundation::Value download;
    foundation::Value screens;
    foundation::Value openUrl; // the part before its first "=" builds the app's entry address
    foundation::Value otherName;
    foundation::Value orderId;

    static NewAppDO initWithDict(const foundation::Value& dict);
    // How the app records take a field: a null becomes an empty text, a missing key nothing.
    static foundation::Value takeField(const foundation::Value& dict, std::string_view key);
};

} // namespace school
