#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace school {

// "/get_guardian_info": the guardians bound to a student. The body is flat: the student's id
// stands beside the session id, not under "data".
struct GetGuardianInfoRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/get_guardian_info";

    std::string ssid;
    std::int64_t uid = 0; // the student, sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 the list, 5 none
        // "info.list" as it came; nothing when it is missing, null or not an array.
        std::optional<foundation::Value> list;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
