#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/app/version": whether this version may still be used.
struct AppVersionRequest {
    static constexpr Server kServer = Server::Api;
    static constexpr const char* kPath = "/app/version";

    // The device body: {"version", "type", "data": the six device fields}.
    foundation::Value device;

    foundation::Value body() const { return device; }

    struct Answer {
        // 0 wrong version, 1 current, 2 update offered, 3 update required; a missing status
        // counts as 0.
        int status = 0;
        std::string url; // the update address, "" when missing
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
