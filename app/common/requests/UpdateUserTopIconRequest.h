#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/updateUserTopIcon": makes an uploaded picture the signed-in user's cover.
struct UpdateUserTopIconRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/updateUserTopIcon";

    std::string ssid;
    std::string topIcon; // the picture's file key

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"topIcon", topIcon}})}});
    }

    struct Answer {
        int err = 0; // required: 0 the cover is changed
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
