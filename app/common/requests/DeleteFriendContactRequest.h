#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// "/deleteFriendContact": ends a friendship on both sides.
struct DeleteFriendContactRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/deleteFriendContact";

    std::string ssid;
    std::string uid; // sent as the text the card was given

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 done
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
