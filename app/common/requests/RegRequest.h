#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/reg": a new account from an activation code. The body is flat (no session yet) and is
// made from the sign-up pad: a key the pad lacks is left out, and the extra fields go only
// with the user types that have them ("smscode" for parents and teachers, "relation" and
// "xm" for parents), so that keys left from an earlier sign-up never travel with another.
struct RegRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/reg";

    // From the pad as it stands: "utype", "account", "password" (sent as its MD5 digest),
    // "qcode", "smscode", "relation" and "trueName" (sent as "xm").
    static RegRequest fromRegInfo(const foundation::Value& regInfo);

    foundation::Value fields = foundation::Value(foundation::Dictionary{});

    foundation::Value body() const { return fields; }

    struct Answer {
        int state = 0; // required: 0 created, 5, 6, 12, 14, 20 refusals
        // "info" of a success: all three required then.
        std::string ssid;
        std::string account;
        std::string uid;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
