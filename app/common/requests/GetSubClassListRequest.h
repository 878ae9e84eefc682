#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace school {

// "/getSubClassList": the classes the signed-in teacher teaches, one entry per class and course.
struct GetSubClassListRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/getSubClassList";

    std::string ssid;
    std::string uid; // the own user id, sent as the text the session holds

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 the list, 5 none
        // "data.list" as it came; nothing when it is missing, null or not an array.
        std::optional<foundation::Value> list;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
