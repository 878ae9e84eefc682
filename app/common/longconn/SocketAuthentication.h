#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace school {

// The authentication message (code 444) of the long connection, for every place that
// authenticates: a new connection (the application delegate) and an open one whose session
// id was renewed by a silent re-login (the main tab bar).
class SocketAuthentication {
public:
    SocketAuthentication() = delete;

    static constexpr long kTag = 444;

    // {"code": 444, "ssid": ssid, "data": {"system": {"type": "iphone", "version": 3}}}
    static foundation::Value message(const std::string& ssid);
    // Writes the message with the session's id on the shared socket (queued while it
    // connects), arms the read of its answer and lets the socket delegate wait for that
    // answer. False, with nothing written, without a session id.
    static bool send();
};

} // namespace school
