#pragma once

#include "platform/core/RunLoop.h"
#include "platform/net/SocketClient.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// A socket client without a network, for unit tests of what uses one. The test plays the
// far side: it accepts or fails the connect, sends bytes, closes from the far end, and
// looks at what was written.
//
// Calls the test makes (acceptConnect, failConnect, receive, closeFromPeer) reach the
// delegate at once, like a completion on the loop. Completions of the client's own calls
// (didWriteData, and bytes already received when a read is armed) are posted to the loop,
// as a real client delivers them later; disconnect() tells the delegate at once.
class FakeSocketClient final : public SocketClient {
public:
    struct Write {
        foundation::Data data;
        core::Duration timeout;
        long tag;
    };
    struct Read {
        core::Duration timeout;
        long tag;
    };

    explicit FakeSocketClient(core::RunLoop& loop);

    core::Status connectToHost(const std::string& host, int port, core::Duration timeout) override;
    void disconnect() override;
    void writeData(foundation::Data data, core::Duration timeout, long tag) override;
    void readData(core::Duration timeout, long tag) override;
    bool isConnected() const override { return m_state == State::Connected; }
    bool isDisconnected() const override { return m_state == State::Disconnected; }

    // The next connectToHost fails at once with this error (the attempt does not start).
    void refuseNextConnect(core::Error error) { m_refuseNext = std::move(error); }
    // Opens the pending attempt: didConnectToHost, then the writes queued meanwhile go out.
    void acceptConnect();
    // Ends the pending attempt with didDisconnect(error).
    void failConnect(core::Error error);
    // Bytes from the far side: all that waits goes to the oldest armed read as one block;
    // without an armed read they wait for one.
    void receive(const foundation::Data& bytes);
    // The far side goes away.
    void closeFromPeer(core::Error error = makeSocketError(SocketError::ClosedByPeer,
                                                           "Socket closed by remote peer"));

    // Bytes that went out, in order (writes made while connecting appear once connected).
    const std::vector<Write>& written() const { return m_written; }
    void clearWritten() { m_written.clear(); }
    // Writes held back while connecting.
    const std::vector<Write>& queuedWrites() const { return m_queued; }
    const std::deque<Read>& armedReads() const { return m_reads; }
    // Received bytes no read has taken yet.
    const foundation::Data& unread() const { return m_inbound; }

    int connectCount() const { return m_connectCount; }
    const std::string& lastHost() const { return m_host; }
    int lastPort() const { return m_port; }
    core::Duration lastConnectTimeout() const { return m_connectTimeout; }

private:
    enum class State { Disconnected, Connecting, Connected };
    void sendWrite(Write write);
    void deliverInbound();
    // Runs fn on the loop later, unless the connection it belongs to has ended by then.
    void later(std::function<void()> fn);
    void endConnection();

    core::RunLoop& m_loop;
    State m_state = State::Disconnected;
    std::optional<core::Error> m_refuseNext;
    std::vector<Write> m_queued;
    std::vector<Write> m_written;
    std::deque<Read> m_reads;
    foundation::Data m_inbound;
    std::uint64_t m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_connectCount = 0;
    std::string m_host;
    int m_port = 0;
    core::Duration m_connectTimeout{};
};

} // namespace net
