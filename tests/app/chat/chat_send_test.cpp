// Sending from the conversation window over a scripted connection: the message shows at
// once as sending, its row waits as "2", the 200 request carries the emoticon keys and the
// hash; the acknowledgement, its absence for 15.0 s, a resend and the error codes take the
// shown message, its row and the pending list where they belong.

#include "chat/ChatEmoticons.h"
#include "chat_window_fixture.h"
#include "platform/core/Log.h"

namespace chat_window_test {
namespace {

using school::ChatWindowViewController;
using school::PendingChatMessages;

class ChatSend : public ChatWindowFixture {};

enum class Answer { InTime, None, ResendThenAck, AfterTheWindowClosed, Err1, Err2, Err3, Err90, Err99 };

TEST_F(ChatSend, TheSendStateMachine) {
    const struct {
        const char* name;
        Answer answer;
        const char* shown;   // the message's state in the window at the end
        const char* row;     // its row's isSuccess
        bool serverId;       // the row took the server's id
        std::size_t pending; // entries left with its hash
        std::size_t writes;  // 200 requests written for it
        const char* alert;
        const char* log;
    } cases[] = {
        {"acknowledged in time", Answer::InTime, "1", "1", true, 0, 1, "", ""},
        {"no answer for 15 s", Answer::None, "2", "2", false, 1, 1, "", ""},
        {"resend, then acknowledged", Answer::ResendThenAck, "1", "1", true, 0, 2, "", ""},
        {"acknowledged after the window closed", Answer::AfterTheWindowClosed, "1", "1", true, 0, 1, "", ""},
        {"err 1", Answer::Err1, "2", "2", false, 1, 1, "无权限", ""},
        {"err 2", Answer::Err2, "2", "2", false, 1, 1, "用户不存在", ""},
        {"err 3", Answer::Err3, "2", "2", false, 1, 1, "文件不存在", ""},
        {"err 90", Answer::Err90, "2", "2", false, 1, 1, "", "chatWindow--数据包不合法"},
        {"err 99", Answer::Err99, "2", "2", false, 1, 1, "", "chatWindow--服务端错误"},
    };
    std::int64_t partner = 2000;
    std::int64_t serverId = 9000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++partner;
        ++serverId;
        auto chat = open(std::to_string(partner));
        sendText(std::string("消息-") + c.name);
        auto sent = chatWrites();
        ASSERT_EQ(sent.size(), 1u);
        const std::string hash = sent[0].payload["hash"].text();
        const std::string tempId = chat->cellFrame(chat->rowCount() - 1)->chartMessage()->msgId;
        EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->isSuccess, "0") << "shown at once, sending";
        ASSERT_EQ(rowsWith(partner).size(), 1u);
        EXPECT_EQ(rowsWith(partner)[0]["isSuccess"], Value("2")) << "stored as not yet sent";
        EXPECT_EQ(pendingWithHash(hash), 1u);
        std::size_t writes = 1;

        switch (c.answer) {
        case Answer::InTime:
            loop.advance(core::seconds(14));
            acknowledge(hash, serverId);
            break;
        case Answer::None:
            break;
        case Answer::ResendThenAck: {
            loop.advance(core::seconds(15));
            driver->settle();
            auto cell = cellAt(*chat, 0);
            ASSERT_TRUE(cell && !cell->repeatBtn->isHidden());
            ASSERT_TRUE(driver->tap(cell->repeatBtn));
            EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"重新发送", "取消发送"}));
            ASSERT_TRUE(driver->pressAlertButton(0));
            auto again = chatWrites();
            ASSERT_EQ(again.size(), 1u);
            EXPECT_EQ(again[0].payload, sent[0].payload) << "the same request: content and hash";
            writes += again.size();
            EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->isSuccess, "0");
            EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->chartMessage()->msgId, tempId)
                << "the message keeps its id";
            EXPECT_EQ(pendingWithHash(hash), 2u);
            acknowledge(hash, serverId);
            break;
        }
        case Answer::AfterTheWindowClosed:
            leave();
            chat.reset();
            acknowledge(hash, serverId);
            chat = open(std::to_string(partner));
            break;
        case Answer::Err1:
        case Answer::Err2:
        case Answer::Err3:
        case Answer::Err90:
        case Answer::Err99: {
            const int err = c.answer == Answer::Err1    ? 1
                            : c.answer == Answer::Err2  ? 2
                            : c.answer == Answer::Err3  ? 3
                            : c.answer == Answer::Err90 ? 90
                                                        : 99;
            answer(200, Value(err), std::nullopt);
            driver->settle();
            EXPECT_EQ(alertTitle(), c.alert);
            EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->isSuccess, "0")
                << "it waits on until its time is out";
            if (driver->hasAlert()) driver->pressAlertButton(0);
            break;
        }
        }
        // Whatever came, the wait ends: answered messages do not fail afterwards.
        loop.advance(core::seconds(15));
        driver->settle();

        EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->isSuccess, c.shown);
        auto cell = cellAt(*chat, static_cast<int>(chat->rowCount()) - 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->repeatBtn->isHidden(), std::string(c.shown) == "2") << "the resend button";
        const auto stored = rowsWith(partner);
        ASSERT_EQ(stored.size(), 1u) << "one row per message";
        EXPECT_EQ(stored[0]["isSuccess"], Value(c.row));
        if (c.serverId) {
            EXPECT_EQ(stored[0]["msgid"], Value(serverId));
            EXPECT_EQ(stored[0]["sendTime"], Value("2016-05-01 08:00:05"));
        } else {
            EXPECT_EQ(stored[0]["msgid"].describe(), tempId);
        }
        EXPECT_EQ(pendingWithHash(hash), c.pending);
        EXPECT_EQ(writes, c.writes);
        if (*c.log) {
            EXPECT_TRUE(logged(c.log));
        }
        EXPECT_FALSE(driver->hasAlert());
        leave();
    }
}

TEST_F(ChatSend, EmoticonsTravelAsKeysAndShowAsTexts) {
    auto chat = open("2001");
    sendText("好的\U0001F60A\u2764");
    const auto sent = chatWrites();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, Value::object({{"destId", 2001},
                                              {"destType", 0},
                                              {"content", "好的[微笑][爱心]"},
                                              {"hash", sent[0].payload["hash"]}}));
    EXPECT_EQ(sent[0].payload["hash"].text().size(), 32u);
    EXPECT_EQ(chat->cellFrame(0)->chartMessage()->content, "好的\U0001F60A\u2764");
    EXPECT_EQ(rowsWith(2001)[0]["content"], Value("好的[微笑][爱心]")) << "keys until the acknowledgement";
    EXPECT_TRUE(bar()->mTextView->text().empty());

    acknowledge(sent[0].payload["hash"].text(), 9100);
    EXPECT_EQ(rowsWith(2001)[0]["content"], Value("好的\U0001F60A\u2764")) << "texts once sent";
    EXPECT_FALSE(anyLogContains("好的")) << "message texts stay out of the log";
}

TEST_F(ChatSend, OnlySentAndReceivedMessagesDecideTheTimeLabel) {
    auto chat = open("2001");
    auto label = [&] { return chat->cellFrame(chat->rowCount() - 1)->chartMessage()->showTime; };
    sendText("一");
    const std::string first = chatWrites()[0].payload["hash"].text();
    EXPECT_EQ(label(), "05-01 08:00") << "nothing sent or received yet";
    setNow(10);
    sendText("二");
    EXPECT_EQ(label(), "05-01 08:00") << "the first is not acknowledged yet";
    acknowledge(first, 9200, "2016-05-01 08:00:10");
    setNow(20);
    sendText("三");
    EXPECT_EQ(label(), "") << "10 s after a sent one";
    setNow(310);
    sendText("四");
    EXPECT_EQ(label(), "") << "300 s after it is not more than 300 s";
    setNow(311);
    sendText("五");
    EXPECT_EQ(label(), "05-01 08:05");
}

TEST_F(ChatSend, TemporaryIdsRepeatNeitherWithinARunNorAfterARestart) {
    auto chat = open("2001");
    sendText("同一句话");
    sendText("同一句话");
    auto sent = chatWrites();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payload["hash"], sent[1].payload["hash"]) << "same text in the same millisecond";
    const auto first = chat->cellFrame(0), second = chat->cellFrame(1);
    EXPECT_EQ(first->chartMessage()->msgId, "-1");
    EXPECT_EQ(second->chartMessage()->msgId, "-2");

    // One answer settles one message: the older one, its own row only.
    acknowledge(sent[0].payload["hash"].text(), 9301);
    EXPECT_EQ(first->isSuccess, "1");
    EXPECT_EQ(second->isSuccess, "0");
    auto stored = rowsWith(2001);
    EXPECT_EQ(stored[0]["msgid"], Value(9301));
    EXPECT_EQ(stored[1]["msgid"], Value(-2));
    acknowledge(sent[1].payload["hash"].text(), 9302);
    EXPECT_EQ(second->isSuccess, "1");

    sendText("还没回");
    loop.advance(core::seconds(15));
    // An hour later in another run, the next message starts below the ids still stored.
    restartProgram();
    setNow(3600);
    chat = open("2001");
    sendText("一小时后");
    EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->chartMessage()->msgId, "-4");
}

TEST_F(ChatSend, AFailedMessageLoadsAsFailedAndSendsAgainWithItsIdAndHash) {
    auto chat = open("2001");
    sendText("重发我");
    const auto first = chatWrites();
    loop.advance(core::seconds(15));
    leave();
    chat = open("2001");
    ASSERT_EQ(chat->rowCount(), 1u);
    EXPECT_EQ(chat->cellFrame(0)->isSuccess, "2");

    setNow(400);
    chat->repeatActionWith({0, 0});
    ASSERT_TRUE(driver->pressAlertButton(0));
    const auto again = chatWrites();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].payload, first[0].payload);
    EXPECT_EQ(chat->cellFrame(0)->chartMessage()->showTime, "05-01 08:06") << "a new time label";
    const auto stored = rowsWith(2001);
    EXPECT_EQ(stored[0]["sendTime"], Value("2016-05-01 08:06:40"));
    EXPECT_EQ(stored[0]["isSuccess"], Value("2"));

    // Cancelling the sheet sends nothing.
    loop.advance(core::seconds(15));
    chat->repeatActionWith({0, 0});
    ASSERT_TRUE(driver->pressAlertButton(1));
    EXPECT_TRUE(chatWrites().empty());
}

} // namespace
} // namespace chat_window_test
