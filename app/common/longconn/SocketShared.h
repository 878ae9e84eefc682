#pragma once

#include "platform/net/SocketClient.h"

#include <memory>

namespace school {

// The one long-connection socket of the process (the environment's), made on first use. The
// message home, the conversation window and the application delegate all write and read on
// this object.
class SocketShared {
public:
    SocketShared() = delete;

    // The shared socket, made on the first call on the current run loop (a TCP client, or
    // what the environment's socket factory makes).
    static std::shared_ptr<net::SocketClient> sharedSocket();
    // Binds the one socket delegate. The environment keeps it alive with the socket: the
    // platform's client only holds its delegate weakly.
    static void setDelegate(std::shared_ptr<net::SocketClientDelegate> delegate);
    static std::shared_ptr<net::SocketClientDelegate> delegate();
};

} // namespace school
