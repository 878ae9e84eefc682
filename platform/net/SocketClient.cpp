/*
 * Gives the socket client's error constructor, no-op default delegate callbacks that subclasses
 * override selectively, and the argument check shared by connectToHost implementations.
 */
#include "platform/net/SocketClient.h"

namespace net {

core::Error makeSocketError(SocketError code, std::string message) {
    return core::makeError(std::move(message), static_cast<int>(code));
}

void SocketClientDelegate::didConnectToHost(SocketClient&, const std::string&, int) {}
void SocketClientDelegate::didDisconnect(SocketClient&, const std::optional<core::Error>&) {}
void SocketClientDelegate::didReadData(SocketClient&, const foundation::Data&, long) {}
void SocketClientDelegate::didWriteData(SocketClient&, long) {}

// Both failures use the InvalidHost code; a port must lie in 1...65535, so 0 or 70000 fails with a
// message that names the port.
core::Status SocketClient::checkConnectArguments(const std::string& host, int port) {
    if (host.empty()) return makeSocketError(SocketError::InvalidHost, "Invalid host parameter (empty)");
    if (port <= 0 || port > 65535)
        return makeSocketError(SocketError::InvalidHost, "Invalid port " + std::to_string(port));
    return core::Status::success();
}

} // namespace net
