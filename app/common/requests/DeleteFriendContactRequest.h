#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/deleteFriendContact": ends a friendship. "err" 0 and 100 both mean it is gone.
struct DeleteFriendContactRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/deleteFriendContact";

    std::string ssid;
    foundation::Value uid; // the friend's "uid" as the record holds it (text or number)

    foundation::Value body() const;

    struct Answer {
        int err = 0; // required
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
