#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/login": an account and its password digest for a session id. The log-in road and the
// three silent re-logins send it.
struct LoginRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/login";

    std::string account;
    // The lower-case MD5 hex of the password: the credential itself.
    std::string password;

    foundation::Value body() const;

    struct Answer {
        int state = 0;    // required: 0 logged in, 9 wrong password, 10 no such account, 11 disabled
        std::string ssid; // "info.ssid", required when state is 0
        std::string uid;  // "info.uid", required when state is 0
    };
    static core::Result<Answer> read(const foundation::Value& json);
    // The session id wherever the answer holds one, read or not: masked before an answer is
    // logged whole.
    static std::string sessionIdIn(const foundation::Value& json);
};

} // namespace school
