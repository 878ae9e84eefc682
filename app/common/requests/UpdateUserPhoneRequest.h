#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/updateUserPhone": the new number with the SMS code sent to it; the number becomes the
// account.
struct UpdateUserPhoneRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/updateUserPhone";

    std::string ssid;
    std::string phone;
    std::string smscode; // a secret of the log

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"phone", phone}, {"smscode", smscode}})}});
    }

    struct Answer {
        // required: 0 changed; 34 and 35 changed, the number shared with a parent's or a
        // teacher's account; 36 held by another account of the user's type
        int err = 0;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
