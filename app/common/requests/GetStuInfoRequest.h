#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/get_stu_info": the students bound to the signed-in parent. The body is the session id alone.
struct GetStuInfoRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/get_stu_info";

    std::string ssid;

    foundation::Value body() const;

    struct Answer {
        int err = 0;            // required
        foundation::Value list; // "info" -> "list" when err is 0 (required then)
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
