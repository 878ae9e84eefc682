/*
 * Tests socketDelegate, which reads the long connection through SocketShared's socket and cuts the
 * byte stream into frames at each zero byte. It decodes each frame into a JSON envelope, keeps the
 * envelope's err and data in the current user's connection, and posts a notification named after
 * its code. The fixture installs a new delegate, connects the shared socket to the fake peer and
 * clears the notifications that connecting posted. Tests feed blocks through fake->receive, then
 * check the posted names, the session fields, the log lines and the reads the delegate arms. An
 * err of 30 ends the session instead, and a run of undecodable frames is logged once, with its
 * count when the run ends.
 */
#include "common/longconn/SocketShared.h"
#include "common/longconn/socketDelegate.h"
#include "tests/support/longconn_fixture.h"

using namespace school;

namespace longconn_test {
namespace {

using foundation::Data;
using foundation::Value;

// Concatenates the parts in order.
Data join(std::initializer_list<Data> parts) {
    Data out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An err of -1 is an ordinary answer, unlike 30, which asks for a new login.
Data envelope(int code) {
    return inboundEnvelope(Value::object({{"code", code}, {"err", -1}, {"data", "payload"}}));
}

// An envelope whose frame text is exactly `size` bytes long (without its 0x00).
Data frameOfLength(std::size_t size) {
    // Base64 of n cipher blocks is 4 * ceil(16n / 3) characters; the padded plain text is
    // at most 16n - 1 bytes.
    const std::string head = R"({"code":201,"err":-1,"data":")";
    // size Base64 characters carry size / 4 * 3 bytes, and rounding down to whole 16-byte blocks
    // gives the cipher length. For a size of 64, that is 48 bytes, or three blocks.
    const std::size_t cipherBytes = size / 4 * 3 - (size / 4 * 3) % 16;
    // Six bytes under the cipher length pad back to the same block count: 48 - 6 = 42 plain bytes
    // pad to 48.
    const std::size_t plainBytes = cipherBytes - 6;
    // The head's 29 characters and the closing two are counted, and the x's fill the rest. For 42
    // bytes that is 11 x's.
    std::string json = head + std::string(plainBytes - head.size() - 2, 'x') + "\"}";
    Data frame = inboundFrame(json);
    // The frame includes its trailing zero byte, hence the minus one.
    EXPECT_EQ(frame.size() - 1, size);
    return frame;
}

class SocketDelegateTest : public LongConnFixture {
protected:
    void SetUp() override {
        LongConnFixture::SetUp();
        delegate = std::make_shared<socketDelegate>();
        SocketShared::setDelegate(delegate);
        socket = SocketShared::sharedSocket();
        ASSERT_TRUE(socket->connectToHost("127.0.0.1", 8007, core::seconds(2)));
        fake->acceptConnect();
        // Connecting posts didConnectToHost. Clearing the names lets each test see only what its
        // own blocks post.
        notifications.names.clear();
    }

    std::shared_ptr<socketDelegate> delegate;
    std::shared_ptr<net::SocketClient> socket;
    NotificationLog notifications;
};

TEST_F(SocketDelegateTest, CutsTheStreamIntoFramesAtEachZeroByte) {
    const Data first = envelope(200);
    const Data second = envelope(201);
    const Data split(second.begin(), second.begin() + 10);
    const Data rest(second.begin() + 10, second.end());
    // kBufferSize bytes with no zero byte fill the frame buffer without ending a frame.
    Data full(socketDelegate::kBufferSize, 'A');

    struct Case {
        const char* name;
        std::vector<Data> blocks;
        // What each block announces.
        std::vector<std::vector<std::string>> expected;
    };
    // Each case lists its blocks and, for each block, the names it should post. A split frame
    // posts only when its rest arrives. An empty frame or an undecodable one posts nothing and
    // does not stop the good frames around it.
    const std::vector<Case> cases = {
        {"two frames in one block", {join({first, second})}, {{"200SendMsgSuc", "201getUnreadMsgSuc"}}},
        {"a frame split over blocks", {split, rest}, {{}, {"201getUnreadMsgSuc"}}},
        {"a lone zero byte", {Data{0x00}}, {{}}},
        {"a one-byte frame", {Data{'A', 0x00}}, {{}}},
        {"an undecodable frame between two good ones",
         {join({first, bytes("not base64!"), Data{0x00}, second})},
         {{"200SendMsgSuc", "201getUnreadMsgSuc"}}},
        {"a frame that fills the buffer exactly",
         {frameOfLength(socketDelegate::kBufferSize)},
         {{"201getUnreadMsgSuc"}}},
        // At the overflow the gathered bytes and the byte after them go; the rest is a frame.
        {"an oversize frame, good bytes after the dropped one",
         {join({full, bytes("X"), first})},
         {{"200SendMsgSuc"}}},
        {"an oversize frame whose tail loses its first byte", {join({full, first})}, {{}}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            notifications.names.clear();
            // Each block arrives as one read completion.
            fake->receive(c.blocks[i]);
            EXPECT_EQ(notifications.names, c.expected[i]) << "block " << i;
            // Every block arms the next read at once: there is always one waiting.
            EXPECT_EQ(fake->armedReads().size(), 1u);
            EXPECT_EQ(fake->armedReads().back().tag, 0);
            EXPECT_EQ(fake->armedReads().back().timeout, net::SocketClient::kNoTimeout);
        }
        // No part of a frame is left over between cases, so one case's bytes cannot reach the
        // next.
        EXPECT_EQ(delegate->pendingCount(), 0u);
    }
}

TEST_F(SocketDelegateTest, AnnouncesEachMessageCodeAndLeavesErrAndDataInTheSession) {
    struct Case {
        int code;
        const char* notification; // nullptr: nothing is posted
    };
    // Codes 0 and 777 post nothing, but they still store err and data.
    const Case cases[] = {
        {200, "200SendMsgSuc"},
        {201, "201getUnreadMsgSuc"},
        {202, "202didReceiceUnreadMsgSuc"},
        {304, "ssidLoginSuc"},
        {306, "306loginedSomewhere"},
        {444, "444Authentication"},
        {445, "reconnectSocket"},
        {604, "604getPushDataSuc"},
        {605, "605getBlogDataSucs"},
        {606, "606dataRecall"},
        {0, nullptr},
        {777, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        notifications.names.clear();
        // These are cleared first, so each case's values come from its own envelope.
        user->connection().err = Value();
        user->connection().receiveData = Value();
        const Value data = Value::object({{"code", c.code}});
        fake->receive(inboundEnvelope(Value::object({{"code", c.code}, {"err", 90}, {"data", data}})));
        EXPECT_EQ(notifications.names,
                  c.notification ? std::vector<std::string>{c.notification} : std::vector<std::string>{});
        EXPECT_EQ(user->connection().err, Value(90));
        EXPECT_EQ(user->connection().receiveData, data);
    }

    // Absent members clear what the last envelope left.
    fake->receive(inboundFrame(R"({"code":201})"));
    EXPECT_TRUE(user->connection().err.isNothing());
    EXPECT_TRUE(user->connection().receiveData.isNothing());
}

TEST_F(SocketDelegateTest, AnEndedSessionPostsOnlyReloginAndKeepsTheLastAnswer) {
    // err 30 counts whether it arrives as a number or as text.
    for (const Value& err : {Value(30), Value("30")}) {
        SCOPED_TRACE(err.describe());
        notifications.names.clear();
        user->connection().err = Value(-1);
        user->connection().receiveData = Value("before");
        fake->receive(inboundEnvelope(Value::object({{"code", 201}, {"err", err}, {"data", "after"}})));
        EXPECT_EQ(notifications.names, std::vector<std::string>{"relogin"});
        // The session keeps the previous envelope's err and data.
        EXPECT_EQ(user->connection().err, Value(-1));
        EXPECT_EQ(user->connection().receiveData, Value("before"));
    }
}

TEST_F(SocketDelegateTest, Code990ArmsOneMoreReadAndAnnouncesTheConnection) {
    user->connection().isOnline = false;
    // Code 990 sets the online flag and posts the connect notification.
    fake->receive(inboundFrame(R"({"code":990,"err":0})"));
    EXPECT_EQ(notifications.names, std::vector<std::string>{"didConnectToHost"});
    EXPECT_TRUE(user->connection().isOnline);
    // The framing's own read and the one more.
    EXPECT_EQ(fake->armedReads().size(), 2u);
}

TEST_F(SocketDelegateTest, DropsFramesThatAreNotEnvelopesLoggingARunOnce) {
    struct Kind {
        const char* name;
        Data frame;
        const char* logPrefix;
    };
    // A Base64 text of 32 bytes that does not decrypt under the session key logs the same line as
    // text that is not Base64. Frames that decrypt but are not an envelope log a different prefix.
    const Kind kinds[] = {
        {"not Base64", join({bytes("@@@@"), Data{0x00}}), "socketDelagate--decJsonData是空的"},
        {"wrong key", join({bytes(foundation::base64::encode(std::string(32, 'k'))), Data{0x00}}),
         "socketDelagate--decJsonData是空的"},
        {"not JSON", inboundFrame("code 200"), "ProcessDataPackage Error: "},
        {"not an object", inboundFrame("[200]"), "ProcessDataPackage Error: "},
    };
    enum class End { GoodFrame, Disconnect };
    struct Case {
        std::size_t count;
        End end;
    };
    // Runs of 1, 3 and 5000 frames end with a good frame; a run of 40 ends with the peer closing.
    const Case cases[] = {
        {1, End::GoodFrame}, {3, End::GoodFrame}, {5000, End::GoodFrame}, {40, End::Disconnect}};
    for (const auto& kind : kinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " x" + std::to_string(c.count));
            // A run that ended by disconnecting left no connection, so the next case connects
            // again.
            if (!fake->isConnected()) {
                ASSERT_TRUE(socket->connectToHost("127.0.0.1", 8007, core::seconds(2)));
                fake->acceptConnect();
            }
            logLines.clear();
            notifications.names.clear();
            user->connection().err = Value(-1);
            Data block;
            for (std::size_t i = 0; i < c.count; ++i)
                block.insert(block.end(), kind.frame.begin(), kind.frame.end());
            fake->receive(block);
            EXPECT_TRUE(notifications.names.empty());
            EXPECT_EQ(user->connection().err, Value(-1));
            // Only the first frame of a run is logged, however long the run is.
            EXPECT_EQ(logCountStartingWith(kind.logPrefix), 1u) << "the first frame of the run only";
            EXPECT_LE(logLines.size(), 2u);

            if (c.end == End::GoodFrame) {
                // The connection stays and the next good frame goes through.
                fake->receive(envelope(202));
                EXPECT_EQ(notifications.names, std::vector<std::string>{"202didReceiceUnreadMsgSuc"});
            } else {
                fake->closeFromPeer();
            }
            // The count line appears once the run has ended, and only for runs of more than one
            // frame.
            const std::string runLine =
                "socketDelagate--" + std::to_string(c.count) + " undecodable frames in a row";
            EXPECT_EQ(logged(runLine), c.count > 1);
        }
    }
}

TEST_F(SocketDelegateTest, LogsWhatItReceivesWithTheSystemsLines) {
    fake->receive(inboundFrame(R"({"code":201,"err":-1,"data":"abc"})"));
    // Each received envelope logs its decoded text, its err, its data and the code it answers.
    EXPECT_TRUE(logged("socketDelagate--decJsonData = {\"code\":201,\"err\":-1,\"data\":\"abc\"}"));
    EXPECT_TRUE(logged("socketDelagate--Delegate[re objectForKey:@\"err\"]错误码：-1"));
    EXPECT_TRUE(logged("socketDelagate--\nDelegate接收完成：{\"code\":201,\"err\":-1,\"data\":\"abc\"}\n"
                       "处理后的数据信息[re objectForKey:@\"data\"]=receiveData：abc"));
    EXPECT_TRUE(logged("socketDelagate--Delegate回应，发送NSNotification代码:201"));
    EXPECT_TRUE(loggedStartingWith("socketDelagate--Delegate收到的解密数据包：{"));
}

TEST_F(SocketDelegateTest, ConnectionCallbacksKeepTheOnlineFlag) {
    // Connected: the pass phrase goes into the session, one read is armed, the loop hears of it.
    socket->disconnect();
    // Disconnecting clears the online flag and logs the callback.
    EXPECT_FALSE(user->connection().isOnline);
    EXPECT_TRUE(logged("SocketDelegate onSocketDidDisconnect"));

    // Pi is emptied so the test can see the connect callback write the pass phrase back.
    user->connection().Pi.clear();
    ASSERT_TRUE(socket->connectToHost("127.0.0.1", 8007, core::seconds(2)));
    fake->acceptConnect();
    EXPECT_TRUE(logged("socketDelagate--已连接主机:127.0.0.1:8007"));
    EXPECT_EQ(user->connection().Pi, kPassPhrase);
    EXPECT_TRUE(user->connection().isOnline);
    EXPECT_EQ(fake->armedReads().size(), 1u);
    EXPECT_EQ(notifications.names, std::vector<std::string>{"didConnectToHost"});

    // The write's tag, 444, comes back in the sent log line once the loop runs.
    socket->writeData(Data{0x00}, net::SocketClient::kNoTimeout, 444);
    loop.runUntilIdle();
    EXPECT_TRUE(logged("socketDelagate--已发送信息tag：444"));

    // A close from the peer clears the online flag as well.
    fake->closeFromPeer();
    EXPECT_FALSE(user->connection().isOnline);
    EXPECT_TRUE(fake->isDisconnected());
}

} // namespace
} // namespace longconn_test
