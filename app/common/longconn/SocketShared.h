#pragma once

#include "platform/core/RunLoop.h"
#include "platform/net/SocketClient.h"

#include <functional>
#include <memory>

namespace school {

// The one long-connection socket of the process, made on first use. The message home, the
// conversation window and the application delegate all write and read on this object.
class SocketShared {
public:
    using Factory = std::function<std::shared_ptr<net::SocketClient>(core::RunLoop& loop)>;

    SocketShared() = delete;

    // The shared socket, made on the first call on the current run loop (a TCP client, or
    // what the test factory makes).
    static std::shared_ptr<net::SocketClient> sharedSocket();
    // Binds the one socket delegate. The socket keeps it alive for the life of the process:
    // the platform's client only holds its delegate weakly.
    static void setDelegate(std::shared_ptr<net::SocketClientDelegate> delegate);
    static std::shared_ptr<net::SocketClientDelegate> delegate();

    // Tests: drops the current socket and delegate; the next socket comes from this factory.
    static void setFactoryForTesting(Factory factory);
    // Tests: back to the state at process start (no socket, no delegate, the TCP client).
    static void resetForTesting();
};

}  // namespace school
