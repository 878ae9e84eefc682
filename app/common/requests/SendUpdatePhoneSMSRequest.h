#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/sendUpdatePhoneSMS": an SMS code to the number the signed-in user wants to move to.
struct SendUpdatePhoneSMSRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/sendUpdatePhoneSMS";

    std::string ssid;
    std::string phone; // as typed

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"phone", phone}})}});
    }

    struct Answer {
        int err = 0; // required: 0 sent, 37 the current number, others refusals
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
