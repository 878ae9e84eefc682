#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace school {

// "/GetUserByUid": the record of a user (the log-in road asks for the own one).
struct GetUserByUidRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/GetUserByUid";

    std::string ssid;
    std::string uid;

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 is the record
        // The record's "data", when err is 0: "uid" is required, the rest optional.
        std::string uid;
        std::string sjhm;
        std::string xbm;
        std::string nick;
        std::string xm;
        std::optional<std::string> icon;
        std::optional<std::string> topIcon;
        foundation::Value utype; // kept as it came
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
