#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/sms": an SMS code to a phone number, for a sign-up (type 1) or a password reset (type 2).
// Flat body, no session.
struct SmsRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/sms";
    static constexpr int kSignUp = 1;
    static constexpr int kReset = 2;

    int type = kSignUp;
    std::string sjhm;
    std::string account;
    foundation::Value utype; // the pad's, as stored

    foundation::Value body() const {
        return foundation::Value::object(
            {{"type", type}, {"sjhm", sjhm}, {"account", account}, {"utype", utype}});
    }

    struct Answer {
        int state = 0; // required: 0 sent, refusals otherwise
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
