/*
 * Tests FakeSocketClient, a scripted SocketClient in which the test plays the network through
 * acceptConnect, failConnect, receive and closeFromPeer. The test reads back what the client was
 * asked to do through lastHost, lastConnectTimeout, written, queuedWrites and unread. A
 * SocketRecorder delegate logs the callbacks. As the checks show, write completions arrive on the
 * ManualClock loop, while a read for bytes received or a disconnect is reported within the call.
 */
#include "platform/core/RunLoop.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "tests/support/socket_recorder.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using test::bytes;
using test::SocketRecorder;
using Kind = SocketRecorder::Kind;

class FakeSocketClientTest : public ::testing::Test {
protected:
    // The delegate is set before each test, so every callback is recorded.
    void SetUp() override { socket.setDelegate(recorder); }
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    FakeSocketClient socket{loop};
    std::shared_ptr<SocketRecorder> recorder = std::make_shared<SocketRecorder>();
};

TEST_F(FakeSocketClientTest, PlaysTheFarSideOfAConnection) {
    ASSERT_TRUE(socket.connectToHost("127.0.0.1", 8007, core::seconds(2)));
    EXPECT_EQ(socket.lastHost(), "127.0.0.1");
    EXPECT_EQ(socket.lastConnectTimeout(), core::seconds(2));
    socket.writeData(bytes("auth"), SocketClient::kNoTimeout, 444);
    socket.readData(SocketClient::kNoTimeout, 444);
    // Writes made before acceptConnect are only queued, not written.
    EXPECT_TRUE(socket.written().empty());
    ASSERT_EQ(socket.queuedWrites().size(), 1u);

    // Accepting moves the queued write into written, with its tag.
    socket.acceptConnect();
    EXPECT_TRUE(socket.isConnected());
    ASSERT_EQ(socket.written().size(), 1u);
    EXPECT_EQ(socket.written()[0].tag, 444);
    EXPECT_EQ(recorder->count(Kind::Wrote), 0u); // like a real client: written later, on the loop
    loop.runUntilIdle();
    EXPECT_EQ(recorder->count(Kind::Wrote), 1u);

    // Bytes go to the oldest armed read, all that waits in one block.
    socket.receive(bytes("ab"));
    socket.receive(bytes("cd"));
    ASSERT_EQ(recorder->count(Kind::Read), 1u);
    EXPECT_EQ(recorder->all(Kind::Read)[0]->data, "ab");
    // The second block waits in unread because no read was armed for it.
    EXPECT_EQ(socket.unread(), bytes("cd"));
    // Arming a new read hands over what waits in unread once the loop turns.
    socket.readData(SocketClient::kNoTimeout, 0);
    loop.runUntilIdle();
    EXPECT_EQ(recorder->received(), "abcd");
    EXPECT_EQ(recorder->all(Kind::Read)[1]->tag, 0);

    socket.writeData(bytes("x"), SocketClient::kNoTimeout, 1);
    socket.disconnect();
    EXPECT_EQ(recorder->disconnectCode(), 0);
    loop.runUntilIdle();
    EXPECT_EQ(recorder->count(Kind::Wrote), 1u); // the write's completion went with the connection
    // Made after the disconnect. written() stays at two ("auth" and "x"), so this write is
    // dropped.
    socket.writeData(bytes("y"), SocketClient::kNoTimeout, 2);
    EXPECT_EQ(socket.written().size(), 2u);
}

TEST_F(FakeSocketClientTest, ConnectFailuresTakeBothPaths) {
    // refuseNextConnect makes connectToHost itself return the error, without starting an attempt.
    socket.refuseNextConnect(makeSocketError(SocketError::InvalidHost, "bad host"));
    EXPECT_FALSE(socket.connectToHost("127.0.0.1", 8007, core::seconds(2)));
    EXPECT_TRUE(socket.isDisconnected());

    ASSERT_TRUE(socket.connectToHost("127.0.0.1", 8007, core::seconds(2)));
    EXPECT_FALSE(socket.connectToHost("127.0.0.1", 8007, core::seconds(2)));
    socket.writeData(bytes("auth"), SocketClient::kNoTimeout, 444);
    // failConnect ends the pending attempt through the delegate and clears its queued writes.
    socket.failConnect(makeSocketError(SocketError::ConnectTimeout, "timed out"));
    EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ConnectTimeout));
    EXPECT_TRUE(socket.queuedWrites().empty());

    ASSERT_TRUE(socket.connectToHost("127.0.0.1", 8007, core::seconds(2)));
    socket.acceptConnect();
    socket.closeFromPeer();
    EXPECT_EQ(recorder->disconnectCode(), static_cast<int>(SocketError::ClosedByPeer));
    // Counts started attempts only: the refused call and the AlreadyConnected call are not
    // included.
    EXPECT_EQ(socket.connectCount(), 2);
    // Empty because the only write was dropped with the failed attempt.
    EXPECT_TRUE(socket.written().empty());
}

} // namespace
} // namespace net
