#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace school {

// "/GetWantUser": one person's record, for a conversation partner's nickname and picture.
struct GetWantUserRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/GetWantUser";

    std::string ssid;
    int uid = 0; // sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0;                      // required
        std::string uid;                  // "data" -> "uid", required when err is 0
        std::string nick;                 // "data" -> "info" -> "nick"
        std::optional<std::string> icon;  // "data" -> "info" -> "icon"
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
