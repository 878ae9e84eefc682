#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/feedback": the user's text for the service, with its content hash.
struct FeedbackRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/feedback";

    std::string ssid;
    std::string content; // as typed
    std::string hash;

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"content", content}, {"hash", hash}})}});
    }

    struct Answer {
        int err = 0; // required: 0 kept
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
