#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/getSendAndReceiveFriendRequest": the friend requests the user sent ("from") and received
// ("to").
struct GetSendAndReceiveFriendRequestRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/getSendAndReceiveFriendRequest";

    std::string ssid;

    foundation::Value body() const { return foundation::Value::object({{"ssid", ssid}}); }

    struct Answer {
        int err = 0;            // required: 0 the lists, 5 no requests
        foundation::Array from; // "data.from", each {"uid", "nick", "icon", "authed", "time"}
        foundation::Array to;   // "data.to"
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
