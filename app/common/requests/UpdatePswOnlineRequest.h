#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/updatePswOnline": a signed-in user's new password, proved by the old one. The body is
// flat (no "data" envelope); both passwords travel as their MD5 hex digests.
struct UpdatePswOnlineRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/updatePswOnline";

    std::string oldpassword;
    std::string password;
    std::string ssid;

    foundation::Value body() const {
        return foundation::Value::object(
            {{"oldpassword", oldpassword}, {"password", password}, {"ssid", ssid}});
    }

    struct Answer {
        int state = 0; // required: 0 changed, 7 the old password does not match, 13, 14 refused
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
