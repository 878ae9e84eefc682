#pragma once

#include "common/requests/Request.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/logout": the end of a session. Its answer is only logged.
struct LogoutRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/logout";

    std::string ssid;

    foundation::Value body() const { return foundation::Value::object({{"ssid", ssid}}); }
};

} // namespace school
