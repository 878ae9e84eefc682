#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace school {

// "/UpdateUser": the signed-in user's profile, each value the current one but the edited.
// A value the session does not hold is left out, and the server keeps what it has for it.
struct UpdateUserRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/UpdateUser";

    std::string ssid;
    std::optional<std::string> icon;
    std::optional<std::string> sjhm;
    std::optional<std::string> nick;
    std::optional<std::string> xm;
    std::optional<std::string> xbm;

    // The session's five values, an empty one as not held.
    static UpdateUserRequest fromSession();

    foundation::Value data() const;
    foundation::Value body() const { return foundation::Value::object({{"ssid", ssid}, {"data", data()}}); }

    struct Answer {
        int err = 0; // 0 stored; an answer without it counts as stored
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
