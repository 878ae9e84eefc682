#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace net {

class SocketClient;

// Codes of the errors a socket client reports.
enum class SocketError : int {
    AlreadyConnected = 1, // connect while connecting or connected
    InvalidHost,          // empty host or a port outside 1...65535
    ConnectFailed,        // the host could not be resolved or reached
    ConnectionRefused,
    ConnectTimeout,
    ReadTimeout,
    WriteTimeout,
    ClosedByPeer,
    IoFailed, // a read or write failed on an open connection
};

core::Error makeSocketError(SocketError code, std::string message);

// What a socket client tells its delegate, always on the run loop. Every call may
// disconnect, reconnect or destroy the client.
class SocketClientDelegate {
public:
    virtual ~SocketClientDelegate() = default;
    virtual void didConnectToHost(SocketClient& socket, const std::string& host, int port);
    // error is empty when the client's own disconnect() closed the connection.
    virtual void didDisconnect(SocketClient& socket, const std::optional<core::Error>& error);
    virtual void didReadData(SocketClient& socket, const foundation::Data& data, long tag);
    virtual void didWriteData(SocketClient& socket, long tag);
};

// A TCP connection as the long connection uses it: connect with a time-out, tagged writes
// that queue while connecting, tagged reads that each deliver whatever bytes arrive next,
// and delegate callbacks on the run loop.
class SocketClient {
public:
    // A time-out of zero or less means none.
    static constexpr core::Duration kNoTimeout = core::Duration(-1);

    virtual ~SocketClient() = default;

    // Held weakly: the owner of the client keeps its delegate alive.
    void setDelegate(std::weak_ptr<SocketClientDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<SocketClientDelegate> delegate() const { return m_delegate.lock(); }

    // Starts connecting. Success means the attempt started; how it ends comes as
    // didConnectToHost or didDisconnect (refused, timed out, unknown host). Fails at once
    // while connecting or connected, and for an empty host or a bad port.
    virtual core::Status connectToHost(const std::string& host, int port, core::Duration timeout) = 0;
    // Closes at once and drops queued reads and writes. When there was a connection or an
    // attempt, didDisconnect (without error) is called before this returns; otherwise
    // nothing happens.
    virtual void disconnect() = 0;
    // Queues bytes for writing; didWriteData(tag) follows once they are written. Writes made
    // while connecting go out when the connection opens; a write while disconnected is
    // dropped. A write that does not finish within its time-out disconnects with an error.
    virtual void writeData(foundation::Data data, core::Duration timeout, long tag) = 0;
    // Arms one read: the next bytes that arrive (at least one) come as didReadData(tag).
    // Reads are served in the order armed. Dropped while disconnected. A read that gets no
    // bytes within its time-out disconnects with an error.
    virtual void readData(core::Duration timeout, long tag) = 0;
    virtual bool isConnected() const = 0;
    virtual bool isDisconnected() const = 0;

protected:
    static core::Status checkConnectArguments(const std::string& host, int port);

    std::weak_ptr<SocketClientDelegate> m_delegate;
};

} // namespace net
