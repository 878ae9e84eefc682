/*
 * Tests AsioSocketClient against a real loopback listener, Peer, that runs on the same
 * core::RunLoop, with a SocketRecorder as the delegate that logs each Connected, Wrote, Read and
 * Disconnected event. Each test starts an attempt with connectToHost, turns the loop with runUntil
 * (or, on a ManualClock loop, with advance), then checks the recorder's events and the bytes the
 * Peer received. HeldResolver swaps in a resolver that parks every completion, so a test chooses
 * when a host resolves and to what, and can act between an attempt and its answer. The Peer's
 * accepts and reads only make progress while the test turns the loop.
 */
#include "platform/core/RunLoop.h"
#include "platform/net/AsioSocketClient.h"
#include "tests/support/io_wait.h"
#include "tests/support/socket_recorder.h"

#include <array>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <deque>
#include <gtest/gtest.h>

namespace net {
namespace {

using asio::ip::tcp;
using test::bytes;
using test::SocketRecorder;
using Kind = SocketRecorder::Kind;

// Every listener binds here with port 0, so the system picks a free port, which is then read back
// from the acceptor.
const auto kLoopback = asio::ip::make_address("127.0.0.1");

// The far side: a loopback listener on the test's loop that keeps what it is sent.
class Peer {
public:
    // The acceptor is bound and listening before accept() arms the first async_accept, so a client
    // may connect as soon as the Peer exists.
    explicit Peer(asio::io_context& io) : m_acceptor(io, tcp::endpoint(kLoopback, 0)) { accept(); }

    // The port is read back from the acceptor because it was bound to port 0.
    int port() const { return m_acceptor.local_endpoint().port(); }
    tcp::endpoint endpoint() const { return m_acceptor.local_endpoint(); }
    // The latest connection.
    tcp::socket& socket() { return m_sockets.back(); }
    // Blocking asio::write: it returns once every byte is handed to the socket, without turning
    // the loop, so the client only sees the bytes on a later turn.
    void send(std::string_view data) { asio::write(socket(), asio::buffer(data.data(), data.size())); }

    // Counts accepted connections. It also serves as the number of the latest connection, which
    // read() compares against.
    int connections = 0;
    std::string received; // from every connection
    // Reset on every accept and set only by a read error on the latest connection, so after a
    // second connection it says nothing about the first.
    bool closed = false;  // the latest connection was closed by the client

private:
    // Re-arms itself after each accepted socket. On an error it returns without re-arming, and
    // accepting stops.
    void accept() {
        m_acceptor.async_accept([this](const asio::error_code& ec, tcp::socket s) {
            if (ec) return;
            m_sockets.push_back(std::move(s));
            ++connections;
            closed = false;
            read(m_sockets.back(), connections);
            accept();
        });
    }
    // Chains async_read_some on the one member buffer. Each completion appends its bytes to
    // received before it re-arms, so bytes from every connection pile up in order of arrival. An
    // error on an older connection leaves closed alone.
    void read(tcp::socket& s, int connection) {
        s.async_read_some(asio::buffer(m_buffer),
                          [this, &s, connection](const asio::error_code& ec, std::size_t n) {
                              if (ec) {
                                  if (connection == connections) closed = true;
                                  return;
                              }
                              received.append(m_buffer.data(), n);
                              read(s, connection);
                          });
    }
    tcp::acceptor m_acceptor;
    std::deque<tcp::socket> m_sockets;
    // At most 4096 bytes are appended per completed read.
    std::array<char, 4096> m_buffer{};
};

// A resolver that keeps every answer back until the test gives it.
struct HeldResolver {
    // Host and port are ignored. Each call only parks its completion, and nothing resolves until
    // answer() runs.
    AsioSocketClient::Resolver resolver() {
        return [this](const std::string&, int, AsioSocketClient::ResolveDone done) {
            pending.push_back(std::move(done));
        };
    }
    void answer(const tcp::endpoint& endpoint) { answer(AsioSocketClient::Endpoints{endpoint}); }
    // Moves the pending list out before calling any completion, so a completion that starts a new
    // attempt parks into a fresh list and is not answered by this same call. Every parked
    // completion gets the same result, including completions of abandoned attempts.
    void answer(core::Result<AsioSocketClient::Endpoints> result) {
        auto all = std::move(pending);
        pending.clear();
        for (auto& done : all)
            done(result);
    }
    std::vector<AsioSocketClient::ResolveDone> pending;
};

// Declaration order matters: peer uses loop.io() and so must come after loop, and members are
// destroyed in reverse, so the peer goes before the loop.
class AsioSocketClientTest : public ::testing::Test {
protected:
    // Turns the loop until pred holds or kIoWait passes. It returns whether pred came true.
    bool runUntil(const std::function<bool()>& pred) { return loop.runUntil(pred, test_support::kIoWait); }

    core::RunLoop loop;
    Peer peer{loop.io()};
    std::shared_ptr<SocketRecorder> recorder = std::make_shared<SocketRecorder>();
};

TEST_F(AsioSocketClientTest, ConnectsSendsWhatWasQueuedAndReadsBytesAsTheyArrive) {
    AsioSocketClient client(loop);
    client.setDelegate(recorder);
    // Sent while nothing is connected. The last check in this test, that the peer received only
    // "auth\0", shows that this write never goes out.
    client.writeData(bytes("lost"), SocketClient::kNoTimeout, 1); // nothing to write on yet

    // Success here only means the attempt started. Until the loop runs, the client is neither
    // connected nor disconnected.
    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), test_support::kIoWait));
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.isDisconnected());
    // Queued during the attempt. The embedded NUL shows that the data travels as counted bytes,
    // not as a C string.
    client.writeData(bytes(std::string_view("auth\0", 5)), SocketClient::kNoTimeout, 444);
    client.readData(SocketClient::kNoTimeout, 444);
    // Waits for both sides: the peer has the bytes and the delegate has been told of the write.
    ASSERT_TRUE(runUntil(
        [&] { return peer.received == std::string("auth\0", 5) && recorder->count(Kind::Wrote) == 1; }));
    EXPECT_TRUE(client.isConnected());
    // Connected comes before any other event, and it carries the host and port that were asked
    // for.
    ASSERT_EQ(recorder->events.front().kind, Kind::Connected);
    EXPECT_EQ(recorder->events.front().host, "127.0.0.1");
    EXPECT_EQ(recorder->events.front().port, peer.port());
    EXPECT_EQ(recorder->all(Kind::Wrote).front()->tag, 444);

    // Like the long connection: every delivery arms the next read at once.
    recorder->react = [](SocketClient& socket, const SocketRecorder::Event& e) {
        if (e.kind == Kind::Read) socket.readData(SocketClient::kNoTimeout, 0);
    };
    // Parts of 2, 2 and 5 bytes. Only the running concatenation is compared, so the check holds
    // however the client splits the bytes into reads.
    const std::string frames[] = {std::string("ab", 2), std::string("c\0", 2), std::string("d\0e\0f", 5)};
    std::string sent;
    for (const auto& part : frames) { // a frame split over two sends, then two frames and a half in one
        peer.send(part);
        sent += part;
        ASSERT_TRUE(runUntil([&] { return recorder->received() == sent; }));
    }
    const auto reads = recorder->all(Kind::Read);
    // The first read carries tag 444 from the readData call above. Every later read carries tag 0,
    // from the re-arm in react.
    EXPECT_EQ(reads.front()->tag, 444);
    for (std::size_t i = 1; i < reads.size(); ++i)
        EXPECT_EQ(reads[i]->tag, 0);
    for (const auto* r : reads)
        EXPECT_FALSE(r->data.empty());
    EXPECT_EQ(peer.received, std::string("auth\0", 5));
}

// Bytes that arrive before any readData stay unread: no Read event comes, and the first read armed
// afterwards gets them with its own tag.
TEST_F(AsioSocketClientTest, BytesWaitForAnArmedRead) {
    AsioSocketClient client(loop);
    client.setDelegate(recorder);
    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), SocketClient::kNoTimeout));
    ASSERT_TRUE(runUntil([&] { return client.isConnected() && peer.connections == 1; }));
    peer.send("early");
    client.writeData(bytes("ping"), SocketClient::kNoTimeout, 5);
    // Waiting for the ping gives the loop turns in which the early bytes could have been
    // delivered. The zero count below shows that they were not.
    ASSERT_TRUE(runUntil([&] { return peer.received == "ping"; }));
    EXPECT_EQ(recorder->count(Kind::Read), 0u);

    client.readData(SocketClient::kNoTimeout, 7);
    ASSERT_TRUE(runUntil([&] { return recorder->received() == "early"; }));
    EXPECT_EQ(recorder->all(Kind::Read).back()->tag, 7);
}

TEST_F(AsioSocketClientTest, ArgumentsAndStateThatCannotStartAnAttempt) {
    AsioSocketClient client(loop);
    client.setDelegate(recorder);
    struct Case {
        const char* host;
        int port;
        SocketError code;
    };
    // Empty host, port 0 and port 70000, which is above 65535, are each refused synchronously with
    // InvalidHost.
    for (const Case& c :
         {Case{"", 8007, SocketError::InvalidHost}, Case{"127.0.0.1", 0, SocketError::InvalidHost},
          Case{"127.0.0.1", 70000, SocketError::InvalidHost}}) {
        const auto status = client.connectToHost(c.host, c.port, core::seconds(2));
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, static_cast<int>(c.code));
        // A refused call leaves the client disconnected, so the next case can try again.
        EXPECT_TRUE(client.isDisconnected());
    }
    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), test_support::kIoWait));
    const auto again = client.connectToHost("127.0.0.1", peer.port(), test_support::kIoWait);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, static_cast<int>(SocketError::AlreadyConnected));
    ASSERT_TRUE(runUntil([&] { return client.isConnected(); }));
    EXPECT_FALSE(client.connectToHost("127.0.0.1", peer.port(), test_support::kIoWait));
    // Refused calls return their error and never reach the delegate as a Disconnected event.
    EXPECT_TRUE(recorder->all(Kind::Disconnected).empty());
}

TEST_F(AsioSocketClientTest, FailedAttemptsEndInDisconnectWithTheirError) {
    AsioSocketClient client(loop);
    client.setDelegate(recorder);
    int closed = 0;
    {
        // Binding and then dropping this acceptor yields a port that nothing is listening on.
        asio::ip::tcp::acceptor gone(loop.io(), tcp::endpoint(kLoopback, 0));
        closed = gone.local_endpoint().port();
    }
    ASSERT_TRUE(client.connectToHost("127.0.0.1", closed, test_support::kIoWait));
    ASSERT_TRUE(runUntil([&] { return client.isDisconnected(); }));
    // The refusal comes asynchronously, as a Disconnected event carrying ConnectionRefused.
    EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ConnectionRefused));

    EXPECT_EQ(recorder->count(Kind::Connected), 0u);
}

TEST_F(AsioSocketClientTest, AHostWithoutAddressEndsTheAttempt) {
    HeldResolver held;
    AsioSocketClient client(loop, held.resolver());
    client.setDelegate(recorder);
    const core::Result<AsioSocketClient::Endpoints> answers[] = {
        core::makeError("Host not found"),
        AsioSocketClient::Endpoints{},
    };
    for (const auto& answer : answers) {
        // The same client is reused in each iteration, so a failed attempt leaves it ready for the
        // next one.
        ASSERT_TRUE(client.connectToHost("school.invalid", 8007, core::seconds(2)));
        held.answer(answer);
        // Checked right after answer() and without turning the loop: both a resolver error and an
        // empty endpoint list end the attempt inside the resolver's callback, with ConnectFailed.
        EXPECT_TRUE(client.isDisconnected());
        EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ConnectFailed));
    }
    EXPECT_EQ(recorder->count(Kind::Connected), 0u);
}

TEST(AsioSocketClientTimeTest, ConnectTimesOutOnTheLoopsClock) {
    // The ManualClock moves only through advance. With the resolver held, the connect can never
    // finish, so only the 2 s timeout can end it, and the boundary is tested exactly: nothing at
    // 1.9 s, disconnected at 2.0 s.
    core::RunLoop loop(std::make_shared<core::ManualClock>());
    Peer peer(loop.io());
    HeldResolver held;
    auto recorder = std::make_shared<SocketRecorder>();
    AsioSocketClient client(loop, held.resolver());
    client.setDelegate(recorder);

    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), core::seconds(2)));
    // This queued write is dropped with the attempt. Later there is exactly one Wrote, and the
    // peer holds only "fresh".
    client.writeData(bytes("queued"), SocketClient::kNoTimeout, 1);
    loop.advance(core::seconds(1.9));
    EXPECT_TRUE(recorder->events.empty());
    loop.advance(core::seconds(0.1));
    EXPECT_TRUE(client.isDisconnected());
    EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ConnectTimeout));

    // The late answer of the timed-out attempt changes nothing; a new attempt works.
    held.answer(peer.endpoint());
    loop.runUntilIdle();
    EXPECT_EQ(recorder->count(Kind::Connected), 0u);
    // answer() emptied the list, so the next answer reaches this attempt alone.
    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), core::seconds(2)));
    held.answer(peer.endpoint());
    ASSERT_TRUE(
        loop.runUntil([&] { return client.isConnected() && peer.connections == 1; }, test_support::kIoWait));
    client.writeData(bytes("fresh"), SocketClient::kNoTimeout, 2);
    ASSERT_TRUE(loop.runUntil([&] { return recorder->count(Kind::Wrote) == 1; }, test_support::kIoWait));
    ASSERT_TRUE(loop.runUntil([&] { return peer.received == "fresh"; }, test_support::kIoWait));
    // Ten seconds is well past the 2 s timeout of either attempt.
    loop.advance(core::seconds(10)); // the cancelled connect timer stays quiet
    EXPECT_TRUE(client.isConnected());
}

TEST(AsioSocketClientTimeTest, ReadTimeOutAndPeerCloseDisconnectWithTheirError) {
    core::RunLoop loop(std::make_shared<core::ManualClock>());
    Peer peer(loop.io());
    auto recorder = std::make_shared<SocketRecorder>();
    AsioSocketClient client(loop);
    client.setDelegate(recorder);

    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), SocketClient::kNoTimeout));
    ASSERT_TRUE(loop.runUntil([&] { return client.isConnected(); }, test_support::kIoWait));
    // A 5 s read timeout on an idle connection: still connected at 4.9 s, disconnected with
    // ReadTimeout at 5.0 s.
    client.readData(core::seconds(5), 9);
    loop.advance(core::seconds(4.9));
    EXPECT_TRUE(client.isConnected());
    loop.advance(core::seconds(0.1));
    EXPECT_TRUE(client.isDisconnected());
    EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ReadTimeout));
    // After a read timeout the client closes its socket, and the peer sees the close.
    ASSERT_TRUE(loop.runUntil([&] { return peer.closed; }, test_support::kIoWait));

    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), SocketClient::kNoTimeout));
    // Waiting for connection 2 makes sure the peer's closed flag now refers to this new
    // connection.
    ASSERT_TRUE(
        loop.runUntil([&] { return client.isConnected() && peer.connections == 2; }, test_support::kIoWait));
    // This read has no timeout, so only the peer's close can end it.
    client.readData(SocketClient::kNoTimeout, 0);
    peer.socket().close();
    ASSERT_TRUE(loop.runUntil([&] { return client.isDisconnected(); }, test_support::kIoWait));
    EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ClosedByPeer));
}

TEST_F(AsioSocketClientTest, DisconnectClosesAtOnceAndDropsWhatWasQueued) {
    HeldResolver held;
    AsioSocketClient client(loop, held.resolver());
    client.setDelegate(recorder);
    // The delegate's habit of disconnecting again from the callback must be harmless.
    recorder->react = [](SocketClient& socket, const SocketRecorder::Event& e) {
        if (e.kind == Kind::Disconnected) socket.disconnect();
    };

    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), test_support::kIoWait));
    client.writeData(bytes("dropped"), SocketClient::kNoTimeout, 1);
    client.readData(SocketClient::kNoTimeout, 2);
    // Disconnects while the resolve is still parked. The queued write and the armed read go with
    // the attempt.
    client.disconnect();
    ASSERT_EQ(recorder->events.size(), 1u); // told before disconnect() returned
    // Code 0 marks a disconnect the caller asked for, as opposed to one caused by a failure.
    EXPECT_EQ(recorder->disconnectCode(), 0);
    EXPECT_TRUE(client.isDisconnected());
    // A second disconnect, like the re-entrant one from react, adds no event.
    client.disconnect();
    EXPECT_EQ(recorder->events.size(), 1u);

    // The peer still counts one connection afterwards, so this answer opens nothing.
    held.answer(peer.endpoint()); // the abandoned attempt's answer
    ASSERT_TRUE(client.connectToHost("127.0.0.1", peer.port(), test_support::kIoWait));
    client.writeData(bytes("kept"), SocketClient::kNoTimeout, 3);
    // Answers the new attempt, whose queued write then goes out.
    held.answer(peer.endpoint());
    ASSERT_TRUE(runUntil([&] { return peer.received == "kept"; }));
    EXPECT_EQ(peer.connections, 1);

    // Disconnecting an open connection drops a read that was armed.
    client.readData(SocketClient::kNoTimeout, 4);
    client.disconnect();
    // Sent after the disconnect. No Read may be delivered for it, even though a read was armed.
    peer.send("late");
    ASSERT_TRUE(runUntil([&] { return peer.closed; }));
    EXPECT_EQ(recorder->count(Kind::Read), 0u);
    // One Disconnected for each of the two disconnect calls that ended an attempt or a connection.
    // The repeated and re-entrant calls add none.
    EXPECT_EQ(recorder->count(Kind::Disconnected), 2u);
}

TEST_F(AsioSocketClientTest, TheDelegateMayDestroyTheClientFromACallback) {
    auto client = std::make_unique<AsioSocketClient>(loop);
    client->setDelegate(recorder);
    recorder->react = [&](SocketClient&, const SocketRecorder::Event& e) {
        // Destroys the client from inside its own Connected callback.
        if (e.kind == Kind::Connected) client.reset();
    };
    ASSERT_TRUE(client->connectToHost("127.0.0.1", peer.port(), test_support::kIoWait));
    client->writeData(bytes("x"), SocketClient::kNoTimeout, 1);
    client->readData(core::seconds(1), 1);
    // The reset happens inside the callback, so the test waits on the unique_ptr becoming empty.
    ASSERT_TRUE(runUntil([&] { return !client; }));
    ASSERT_TRUE(runUntil([&] { return peer.closed; }));
    EXPECT_EQ(peer.received, ""); // everything sent arrives before the close
    // Only Connected was reported: the queued write and the read with its 1 s timeout report
    // nothing once the client is gone.
    EXPECT_EQ(recorder->events.size(), 1u);
}

} // namespace
} // namespace net
