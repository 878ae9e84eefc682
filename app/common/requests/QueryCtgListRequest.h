#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/queryCtgList": the chat groups of the signed-in user. The body is the session id alone.
struct QueryCtgListRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/queryCtgList";

    std::string ssid;

    foundation::Value body() const;

    struct Answer {
        int err = 0;            // required
        foundation::Value list; // "data" -> "list" when err is 0 (required then)
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
