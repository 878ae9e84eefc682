#pragma once

#include "platform/net/SocketClient.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace school {

// The delegate of the shared socket: cuts the inbound bytes into frames at each 0x00,
// deciphers every frame into its envelope, leaves the envelope's "err" and "data" in the
// session record and announces the frame by its message code.
class socketDelegate : public net::SocketClientDelegate {
public:
    // Frames longer than this are cut at the overflow (see didReadData).
    static constexpr std::size_t kBufferSize = 40960;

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

    // Bytes collected for the frame under way (tests).
    std::uint32_t pendingCount() const { return m_count; }

private:
    // One buffer for the one delegate of the process, so framing allocates nothing per byte.
    std::array<std::uint8_t, kBufferSize> m_buffer{};
    std::uint32_t m_count = 0;
};

}  // namespace school
