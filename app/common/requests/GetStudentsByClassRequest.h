#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace school {

// "/GetStudentsByClass": the students of one class the caller teaches.
struct GetStudentsByClassRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/GetStudentsByClass";

    std::string ssid;
    std::int64_t id = 0; // the class, sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0;          // required: 0 the list, 5 none
        foundation::Value id; // "data.id", the class the answer names, as it came
        // "data.list" as it came; nothing when it is missing, null or not an array.
        std::optional<foundation::Value> list;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
