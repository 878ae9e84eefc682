#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/pushVersion": the device and version of the session, after each online log-in.
struct PushVersionRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/pushVersion";

    std::string ssid;
    // The six device fields.
    foundation::Value deviceFields;

    foundation::Value body() const;

    struct Answer {
        int status = 0; // required: -1 failed, 0 stored, 3 server fault, 7 unknown session
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
