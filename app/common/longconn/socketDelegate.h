#pragma once

#include "platform/core/Timer.h"
#include "platform/net/SocketClient.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace school {

// The delegate of the shared socket: cuts the inbound bytes into frames at each 0x00,
// deciphers every frame into its envelope, leaves the envelope's "err" and "data" in the
// session record for its log and posts the envelope with the notification of its message
// code (read by the code's type, SocketCodes.h). It also keeps the wait for the answer to an
// authentication: a peer that leaves it unanswered is dropped like a closed connection, so
// that the heartbeat connects anew. Owned by a shared pointer (the environment's).
class socketDelegate : public net::SocketClientDelegate, public std::enable_shared_from_this<socketDelegate> {
public:
    // Frames longer than this are cut at the overflow (see didReadData).
    static constexpr std::size_t kBufferSize = 40960;
    // How long an authentication may stay unanswered: one heartbeat period.
    static constexpr double kAuthenticationWait = 10.0;

    ~socketDelegate() override;

    // Framing: arms the next read, then collects bytes up to each 0x00 and hands each frame
    // to ProcessDataPackage. Bytes after the last 0x00 wait for the next block. A frame that
    // outgrows the buffer loses what was gathered; the bytes after the overflow start anew.
    void didReadData(net::SocketClient& socket, const foundation::Data& data, long tag) override;
    // Deciphers and dispatches one frame (without its 0x00).
    void ProcessDataPackage(const std::uint8_t* bytes, std::int32_t length);
    void didConnectToHost(net::SocketClient& socket, const std::string& host, int port) override;
    void didDisconnect(net::SocketClient& socket, const std::optional<core::Error>& error) override;
    void didWriteData(net::SocketClient& socket, long tag) override;
    // Marks the connection up, arms one more read and posts "didConnectToHost".
    void con();

    // An authentication has been written: its answer (any envelope of code 444) is due within
    // kAuthenticationWait, or the connection is dropped.
    void awaitAuthentication();
    bool awaitsAuthentication() const { return m_authenticationWait && m_authenticationWait->isValid(); }

    // Bytes collected for the frame under way (tests).
    std::uint32_t pendingCount() const { return m_count; }

private:
    // A new connection starts with an empty buffer: bytes of a frame cut off by the end of
    // the last one would spoil its first frame.
    void resetFraming();
    // Counts a frame that does not decode; true for the first of a run, the one to log. The
    // run ends with the next envelope or with the connection, and logs its length then.
    bool startsUndecodableRun();
    void endUndecodableRun();
    void stopWaitingForAuthentication();
    void authenticationUnanswered();

    // One buffer for the one delegate of the process, so framing allocates nothing per byte.
    std::array<std::uint8_t, kBufferSize> m_buffer{};
    std::uint32_t m_count = 0;
    std::uint64_t m_undecodableRun = 0;
    // Holds the delegate weakly: it fires into nothing once the delegate is gone.
    std::shared_ptr<core::Timer> m_authenticationWait;
};

} // namespace school
