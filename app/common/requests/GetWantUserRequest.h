#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace school {

// "/GetWantUser": the person record of one user, for the person card, and a conversation
// partner's nickname and picture for the chat tab.
struct GetWantUserRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/GetWantUser";

    std::string ssid;
    std::int64_t uid = 0; // sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0;                     // required: 0 the record, 2 no such user
        foundation::Value data;          // the record as it came ("utype", "uid", "status", "info")
        std::string uid;                 // "data" -> "uid", empty when missing
        std::string nick;                // "data" -> "info" -> "nick"
        std::optional<std::string> icon; // "data" -> "info" -> "icon"
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
