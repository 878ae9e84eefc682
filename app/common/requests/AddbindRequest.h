#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/addbind": binds the student of an activation code to the signed-in parent. Flat body.
struct AddbindRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/addbind";

    std::string ssid;
    std::string qcode;
    std::string relation; // the parent's relation to the student ("爸爸")

    foundation::Value body() const;

    struct Answer {
        int state = 0; // required: 0 bound, 34 already bound
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
