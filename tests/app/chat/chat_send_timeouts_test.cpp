// The send time-out of each own message runs from its first showing as sending, whatever
// the table does with its cells, and ends in "sendFailure" for that message only.

#include "chat/ChartSendTimeouts.h"
#include "tests/support/chat_fixture.h"

using namespace school;

namespace chat_test {
namespace {

class SendTimeouts : public ChatTest {
protected:
    SendTimeouts() { recorder.observe("sendFailure"); }

    std::vector<std::string> failedIds() const {
        std::vector<std::string> ids;
        for (const auto& note : recorder.posts("sendFailure"))
            ids.push_back(note.object.stringValue());
        return ids;
    }

    Recorder recorder;
    ChartSendTimeouts timeouts;
};

TEST_F(SendTimeouts, EachMessageFailsFifteenSecondsAfterItsFirstShowing) {
    timeouts.arm("t-1");
    loop.advance(core::seconds(5));
    timeouts.arm("t-2");
    // Shown again (a reload) while it waits: the count goes on from the first showing.
    loop.advance(core::seconds(5));
    timeouts.arm("t-1");
    loop.advance(core::seconds(4.9));
    EXPECT_TRUE(failedIds().empty());

    loop.advance(core::seconds(0.1));
    EXPECT_EQ(failedIds(), std::vector<std::string>{"t-1"});
    EXPECT_EQ(recorder.lineCount("聊天消息发送失败 - t-1"), 1);
    EXPECT_FALSE(timeouts.isPending("t-1"));
    EXPECT_TRUE(timeouts.isPending("t-2"));

    loop.advance(core::seconds(5));
    EXPECT_EQ(failedIds(), (std::vector<std::string>{"t-1", "t-2"}));
    loop.advance(core::seconds(60));
    EXPECT_EQ(failedIds().size(), 2u) << "each fails once";
}

TEST_F(SendTimeouts, AnAnsweredOrForgottenMessageNeverFails) {
    timeouts.arm("t-1");
    timeouts.arm("t-2");
    timeouts.arm("t-3");
    loop.advance(core::seconds(10));
    timeouts.cancel("t-1");
    {
        ChartSendTimeouts gone;
        gone.arm("t-4");
    }
    loop.advance(core::seconds(10));
    EXPECT_EQ(failedIds(), (std::vector<std::string>{"t-2", "t-3"}));

    // A message failed and sent again counts anew.
    timeouts.arm("t-2");
    timeouts.cancelAll();
    loop.advance(core::seconds(20));
    EXPECT_EQ(failedIds().size(), 2u);
    EXPECT_EQ(timeouts.pendingCount(), 0u);
}

} // namespace
} // namespace chat_test
