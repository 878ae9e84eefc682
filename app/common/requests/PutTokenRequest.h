#pragma once

#include "common/requests/Request.h"
#include "platform/foundation/Value.h"

namespace school {

// "/app/putToken": the device body with the push token. Its answer is not read.
struct PutTokenRequest {
    static constexpr Server kServer = Server::Api;
    static constexpr const char* kPath = "/app/putToken";

    foundation::Value device;

    foundation::Value body() const { return device; }
};

} // namespace school
