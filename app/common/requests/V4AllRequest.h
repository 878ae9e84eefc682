#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/v4/all" at the security server's root: the newest notices of each category the user
// receives. A flat body, without the request envelope.
struct V4AllRequest {
    static constexpr Server kServer = Server::SecurityRoot;
    static constexpr const char* kPath = "/v4/all";

    std::string ssid;

    foundation::Value body() const { return foundation::Value::object({{"ssid", ssid}}); }

    struct Answer {
        int err = 0;               // required: 0 is the list
        foundation::Array notices; // "data" as it came, nulls kept; none when missing
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
