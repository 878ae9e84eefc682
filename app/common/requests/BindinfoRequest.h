#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// "/bindinfo": what an activation code stands for. Asked before there is a session (sign-up)
// as well as by a signed-in parent, so the body is flat and carries no session id.
struct BindinfoRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/bindinfo";

    std::int64_t type = 0; // the user type the code is for, sent as a number
    std::string qcode;

    foundation::Value body() const;

    struct Answer {
        int state = 0;          // required: 0 found, 10 no such valid code
        foundation::Value info; // "info" as it came
        // "info" -> "data", the student, when it is an object.
        foundation::Value data;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
