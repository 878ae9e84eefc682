#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// "/sendFriendRequest": a friend request to another user.
struct SendFriendRequestRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/sendFriendRequest";

    std::string ssid;
    std::int64_t uid = 0; // sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 sent, 2 no such user, 8 already friends
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
