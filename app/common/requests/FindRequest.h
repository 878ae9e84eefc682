#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/find": a new password for an account proven by an SMS code. Flat body without session or
// user type, made from the pad's reset keys ("Raccount", "Rphone", "Rcode"; one the pad lacks
// is left out) and the MD5 digest of the new password.
struct FindRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/find";

    static FindRequest fromRegInfo(const foundation::Value& regInfo, const std::string& newPassword);

    foundation::Value fields = foundation::Value(foundation::Dictionary{});

    foundation::Value body() const { return fields; }

    struct Answer {
        int state = 0; // required: 0 changed, 2, 6, 7, 10, 17 refusals
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
