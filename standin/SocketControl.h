#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace standin {

// A fault of the long connection, set by the admin. Zero in `code` or `uid` matches any.
struct SocketFault {
    enum class Kind { Garble, Delay, Error };
    Kind kind = Kind::Garble;
    int code = 0;          // message code of the answer it applies to
    std::int64_t uid = 0;  // user whose connection it applies to
    int delaySeconds = 0;  // Delay
    int err = 0;           // Error: the "err" the answer carries
    int count = 1;
};

// What the HTTP side and the admin need of the long-connection server. The server is
// told of log-ins and ended sessions, and the admin reaches users' connections through it.
class SocketControl {
public:
    virtual ~SocketControl() = default;

    // "/login" made a new session for the user.
    virtual void loggedIn(std::int64_t uid, const std::string& ssid) = 0;
    // The session was ended ("/logout") or expired by the admin.
    virtual void sessionEnded(const std::string& ssid) = 0;

    // Pushes 604, 605 or 606 with plain data that the server enciphers with the user's
    // password key. Gives the number of the user's connections that got it.
    virtual int push(std::int64_t uid, int code, const foundation::Value& data) = 0;
    // Sends a bare message code (306, 445, 990) to the user's connections.
    virtual int send(std::int64_t uid, int code) = 0;
    virtual core::Status injectFault(const SocketFault& fault) = 0;
};

} // namespace standin
