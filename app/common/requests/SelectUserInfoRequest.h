#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/selectUserInfo": finds a user by account, for adding a friend.
struct SelectUserInfoRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/selectUserInfo";

    std::string ssid;
    std::string account;

    foundation::Value body() const;

    struct Answer {
        int err = 0;           // required: 0 found, 2 no such user, 8 already friends
        foundation::Value uid; // "data.uid" as it came; required when found
        foundation::Value icon;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
