#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// "/checkFriendRequest": accepts (1) or refuses (2) a received friend request.
struct CheckFriendRequestRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/checkFriendRequest";

    std::string ssid;
    std::int64_t uid = 0; // the requester
    std::int64_t authed = 1;

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 done, 2 no such request, 3 already answered
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
