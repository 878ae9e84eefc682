#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace school {

// "/GetTeachersByStudent": the teachers of a student's class, each with the course taught.
struct GetTeachersByStudentRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/GetTeachersByStudent";

    std::string ssid;
    std::int64_t uid = 0; // the student, sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required: 0 the list, 5 none
        // "data.list" as it came (records stored whole); nothing when it is missing, null or
        // not an array.
        std::optional<foundation::Value> list;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
