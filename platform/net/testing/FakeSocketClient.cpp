/*
 * Plays the far end of a socket connection in tests through a three-state machine (Disconnected,
 * Connecting, Connected). The test drives the far side with acceptConnect, failConnect, receive
 * and closeFromPeer, which call the delegate synchronously. Write completions, and bytes already
 * waiting when a read is armed, are posted through later(). later() drops a callback when the
 * object is gone or the connection has changed. A generation counter, bumped on every connect and
 * every end of a connection, ties each posted callback to the connection it belongs to.
 */
#include "platform/net/testing/FakeSocketClient.h"

namespace net {

FakeSocketClient::FakeSocketClient(core::RunLoop& loop) : m_loop(loop) {}

core::Status FakeSocketClient::connectToHost(const std::string& host, int port, core::Duration timeout) {
    // The checks run in order (state, then arguments, then a refusal set by the test); a refused
    // attempt changes no state and is not counted.
    if (m_state != State::Disconnected)
        return makeSocketError(SocketError::AlreadyConnected,
                               "Attempting to connect while connected or connecting. Disconnect first.");
    if (auto status = checkConnectArguments(host, port); !status) return status;
    if (m_refuseNext) {
        auto error = std::move(*m_refuseNext);
        m_refuseNext.reset();
        return error;
    }
    ++m_connectCount;
    // A new generation drops any callback still posted from an earlier connection.
    ++m_generation;
    m_host = host;
    m_port = port;
    m_connectTimeout = timeout;
    m_state = State::Connecting;
    return core::Status::success();
}

// Written bytes survive the end of a connection so a test can inspect them; queued writes, armed
// reads and unread bytes are discarded.
void FakeSocketClient::endConnection() {
    m_state = State::Disconnected;
    ++m_generation;
    m_queued.clear();
    m_reads.clear();
    m_inbound.clear();
}

void FakeSocketClient::disconnect() {
    // Disconnecting twice tells the delegate only once.
    if (m_state == State::Disconnected) return;
    endConnection();
    if (auto d = delegate()) d->didDisconnect(*this, std::nullopt);
}

void FakeSocketClient::later(std::function<void()> fn) {
    std::weak_ptr<bool> alive = m_alive;
    m_loop.post([this, alive, generation = m_generation, fn = std::move(fn)] {
        // Both checks are needed: alive catches destruction of the client, and generation catches
        // a disconnect or reconnect since the post.
        if (alive.expired() || generation != m_generation) return;
        fn();
    });
}

void FakeSocketClient::writeData(foundation::Data data, core::Duration timeout, long tag) {
    if (m_state == State::Disconnected) return;
    Write write{std::move(data), timeout, tag};
    if (m_state == State::Connecting)
        m_queued.push_back(std::move(write));
    else
        sendWrite(std::move(write));
}

void FakeSocketClient::sendWrite(Write write) {
    const long tag = write.tag;
    // The write counts as sent at once; only didWriteData waits for the next loop turn.
    m_written.push_back(std::move(write));
    later([this, tag] {
        if (auto d = delegate()) d->didWriteData(*this, tag);
    });
}

void FakeSocketClient::readData(core::Duration timeout, long tag) {
    if (m_state == State::Disconnected) return;
    m_reads.push_back({timeout, tag});
    // Bytes that arrived before any read was armed go out on a later turn rather than inside
    // readData().
    if (m_state == State::Connected && !m_inbound.empty()) later([this] { deliverInbound(); });
}

void FakeSocketClient::acceptConnect() {
    if (m_state != State::Connecting) return;
    m_state = State::Connected;
    const auto generation = m_generation;
    std::weak_ptr<bool> alive = m_alive;
    if (auto d = delegate()) d->didConnectToHost(*this, m_host, m_port);
    // The delegate may disconnect, reconnect or destroy the client inside didConnectToHost; any of
    // those means the queued writes must not go out.
    if (alive.expired() || generation != m_generation) return; // destroyed or disconnected by the delegate
    auto queued = std::move(m_queued);
    m_queued.clear();
    for (auto& write : queued)
        sendWrite(std::move(write));
}

void FakeSocketClient::failConnect(core::Error error) {
    if (m_state != State::Connecting) return;
    endConnection();
    if (auto d = delegate()) d->didDisconnect(*this, error);
}

void FakeSocketClient::receive(const foundation::Data& bytes) {
    if (m_state != State::Connected) return;
    m_inbound.insert(m_inbound.end(), bytes.begin(), bytes.end());
    deliverInbound();
}

void FakeSocketClient::deliverInbound() {
    // Every waiting byte goes to the oldest read as one block; for example, "ab" and then "cd"
    // received with no read armed reach the next read as "abcd".
    if (m_state != State::Connected || m_reads.empty() || m_inbound.empty()) return;
    const long tag = m_reads.front().tag;
    m_reads.pop_front();
    // The buffer is emptied before the delegate call, so a read the delegate arms there starts
    // from an empty buffer.
    const auto bytes = std::move(m_inbound);
    m_inbound.clear();
    if (auto d = delegate()) d->didReadData(*this, bytes, tag);
}

void FakeSocketClient::closeFromPeer(core::Error error) {
    // A close from the peer also ends an attempt that is still connecting, and reports the error
    // through didDisconnect.
    if (m_state == State::Disconnected) return;
    endConnection();
    if (auto d = delegate()) d->didDisconnect(*this, error);
}

} // namespace net
