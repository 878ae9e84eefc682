#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// "/queryCtgInfo": the record of a chat group (id, name, type, picture).
struct QueryCtgInfoRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/queryCtgInfo";

    std::string ssid;
    std::int64_t id = 0; // the group, sent as a number

    foundation::Value body() const;

    struct Answer {
        int err = 0;            // required: 0 the record
        foundation::Value data; // the group record as it came (stored whole); null for no group
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
