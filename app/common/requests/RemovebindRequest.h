#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// "/removebind": releases a student from the signed-in parent. Flat body.
struct RemovebindRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/removebind";

    std::string ssid;
    std::int64_t uid = 0; // the student, sent as a number

    foundation::Value body() const;

    struct Answer {
        int state = 0; // required: 0 released, 5 not bound
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
