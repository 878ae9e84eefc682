#pragma once

#include "platform/foundation/Value.h"

namespace school {

// One notice of the message home, as "/v4/all", "/v4/flush" and the 604 push carry it.
// Every field holds the value as the JSON gives it (a text or a number); readers take its
// text ("%@") or its integer value. A JSON null becomes "", a missing key stays nothing.
struct NewMenuDO {
    foundation::Value ID;              // "id": the notice tables' key; "%@" keys the unread mark
    foundation::Value category;        // 1 student news, 2 apps, 3 school, 4 the service's notices
    foundation::Value icon;            // file-server key of the notice's picture
    foundation::Value deleteAfterOpen; // "1": the notice goes when it is opened
    foundation::Value operationType;   // 0 nothing, 1 open an app, 2 open a screen
    foundation::Value time;            // "yyyy-MM-dd HH:mm:ss"
    foundation::Value title;
    foundation::Value subTitle;
    foundation::Value msg; // the payload dictionary ("student", "app", "school", "open")
    foundation::Value relateType;
    foundation::Value relateId;

    static NewMenuDO initWithDict(const foundation::Value& dict);
};

} // namespace school
