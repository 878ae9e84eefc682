// Chat messages between two friends through the stand-in over loopback. The receiver is the
// client, logged in on its log-in screen as a person does it; the sender is another device of
// the friend's account, a bare connection that sends a 200 as the chat window would. Online,
// the message reaches the message home at once; offline, it waits on the service until the
// receiver logs in and pulls. Either way it is stored, counted on the chat badge and
// acknowledged, so that the service delivers it no more.

#include "common/session/UserData.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/ui/TabBarItem.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

struct Account {
    const char* account;
    const char* password;
};
// Friends in the seeded school.
constexpr Account kReceiver{"13800000001", "teach001"};
constexpr Account kSender{"13900000011", "parent11"};

class UnreadE2E : public school::test::E2ETest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        receiverUid = service->store().userByAccount(kReceiver.account)->uid;
        senderUid = service->store().userByAccount(kSender.account)->uid;
    }

    // The receiver logs in on the log-in screen; back once the long connection is authenticated.
    void logInReceiver() { logIn(kReceiver.account, kReceiver.password); }

    // The sender's own session, and its device authenticated on the long connection.
    void connectSender() {
        sender = otherDevice(kSender.account, kSender.password);
        ASSERT_TRUE(sender);
        ASSERT_TRUE(loop.runUntil([&] { return online(senderUid); }, kWait));
    }
    // The chat messages announced so far.
    std::vector<Value> announced() const { return heard("receivedAMsg"); }
    static std::string senderDigest() { return crypto::md5Hex(std::string(kSender.password)); }

    // The receiver's deliveries still open on the service.
    std::int64_t undelivered() {
        auto rows = service->store().query(
            "SELECT COUNT(*) AS n FROM deliveries WHERE recipient=? AND delivered=0", {Value(receiverUid)});
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }
    std::int64_t messagesSentBy(std::int64_t uid) {
        auto rows = service->store().query("SELECT COUNT(*) AS n FROM messages WHERE sender=?", {Value(uid)});
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }

    // The receiver's stored messages from the sender, oldest first.
    std::vector<Value> storedMessages() {
        if (!user->db) return {};
        auto rows =
            user->db->query("SELECT msgid, uid, content, destType, isSuccess, with FROM Msg WHERE with=? "
                            "ORDER BY msgid",
                            {Value(senderUid)});
        return rows ? *rows : std::vector<Value>{};
    }

    // n messages from the sender waiting for the receiver, a second apart, as a sender offline
    // for a long time would leave them; short, so that every page is a full hundred.
    void queue(int n, const std::string& prefix) {
        const auto done = service->store().transaction([&](foundation::Database& db) -> core::Status {
            auto message =
                db.prepare("INSERT INTO messages (sender,destId,destType,msgType,content,hash,sendTime) "
                           "VALUES (?,?,0,0,?,?,?)");
            auto delivery = db.prepare(
                "INSERT INTO deliveries (messageId,recipient,delivered,destType) VALUES (?,?,0,0)");
            if (!message) return message.error();
            if (!delivery) return delivery.error();
            for (int i = 0; i < n; ++i) {
                message->reset();
                message->bindAll({Value(senderUid), Value(receiverUid), Value(prefix + std::to_string(i)),
                                  Value(prefix + "-hash-" + std::to_string(i)),
                                  Value(foundation::format("2016-05-01 %02d:%02d:%02d", i / 3600 % 24,
                                                           i / 60 % 60, i % 60))});
                message->step();
                if (auto s = message->status(); !s) return s;
                delivery->reset();
                delivery->bindAll({Value(db.lastInsertRowId()), Value(receiverUid)});
                delivery->step();
                if (auto s = delivery->status(); !s) return s;
            }
            return {};
        });
        ASSERT_TRUE(done) << done.error().message;
    }
    std::int64_t storedCount(const char* sql = "SELECT COUNT(*) AS n FROM Msg") {
        auto rows = user->db->query(sql);
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }

    std::optional<std::string> chatBadge() const {
        return mainTabBar()->viewControllers()[1]->tabBarItem()->badgeValue();
    }

    std::int64_t receiverUid = 0;
    std::int64_t senderUid = 0;
    std::unique_ptr<OtherDevice> sender;
};

TEST_F(UnreadE2E, AMessageToAnOnlineFriendIsStoredCountedAndAcknowledged) {
    logInReceiver();
    ASSERT_TRUE(online(receiverUid));
    connectSender();

    sender->sendText(receiverUid, "明天上午九点开家长会", senderDigest(), "hash-online-1");
    ASSERT_TRUE(loop.runUntil([&] { return storedMessages().size() == 1; }, kWait));
    const Value row = storedMessages().front();
    EXPECT_EQ(row["uid"].integerValue(), senderUid);
    EXPECT_EQ(row["content"], Value("明天上午九点开家长会"));
    EXPECT_EQ(row["isSuccess"], Value("1"));
    EXPECT_EQ(row["destType"].integerValue(), 0);

    ASSERT_TRUE(loop.runUntil([&] { return undelivered() == 0; }, kWait)) << "acknowledged";
    EXPECT_EQ(messagesSentBy(senderUid), 1);
    EXPECT_EQ(chatBadge(), std::optional<std::string>("1"));
    EXPECT_EQ(user->unread().unreadCount, 1u);
    ASSERT_EQ(announced().size(), 1u);
    EXPECT_EQ(announced().front()["msgId"], row["msgid"]);

    // A second one raises the same conversation's count.
    sender->sendText(receiverUid, "请准时参加", senderDigest(), "hash-online-2");
    ASSERT_TRUE(loop.runUntil([&] { return storedMessages().size() == 2 && undelivered() == 0; }, kWait));
    EXPECT_EQ(chatBadge(), std::optional<std::string>("2"));
    EXPECT_EQ(user->unread().uRdCnt[std::to_string(senderUid)], Value(2));
}

TEST_F(UnreadE2E, MessagesToAnOfflineFriendArePulledAtTheNextLogIn) {
    connectSender();
    ASSERT_FALSE(online(receiverUid));
    sender->sendText(receiverUid, "作业已经批改", senderDigest(), "hash-offline-1");
    sender->sendText(receiverUid, "周五交回", senderDigest(), "hash-offline-2");
    ASSERT_TRUE(loop.runUntil([&] { return undelivered() == 2; }, kWait)) << "waiting on the service";

    logInReceiver();
    ASSERT_TRUE(loop.runUntil([&] { return storedMessages().size() == 2 && undelivered() == 0; }, kWait));
    const auto rows = storedMessages();
    EXPECT_EQ(rows[0]["content"], Value("作业已经批改"));
    EXPECT_EQ(rows[1]["content"], Value("周五交回"));
    EXPECT_EQ(chatBadge(), std::optional<std::string>("2"));
    EXPECT_EQ(announced().size(), 2u);
    // The pull's cursor followed the items.
    EXPECT_EQ(user->unread().lastMsgID, rows[1]["msgid"].stringValue());
}

// A backlog of thousands: every acknowledgement of the pull lists every id so far, far longer than
// a frame the client reads; the service takes each, and the pull ends with every message stored
// once and none left waiting.
TEST_F(UnreadE2E, FiveThousandQueuedMessagesArePulledEachStoredOnce) {
    constexpr int kQueued = 5000;
    ASSERT_NO_FATAL_FAILURE(queue(kQueued, "积压"));
    ASSERT_EQ(undelivered(), kQueued);

    logInReceiver();
    // A bound far above what a loaded machine under a sanitizer needs.
    ASSERT_TRUE(
        loop.runUntil([&] { return undelivered() == 0 && storedCount() == kQueued; }, core::seconds(240)))
        << "stored " << storedCount() << ", still waiting " << undelivered();
    EXPECT_EQ(storedCount("SELECT COUNT(DISTINCT msgid) AS n FROM Msg"), kQueued);
    EXPECT_EQ(announced().size(), static_cast<std::size_t>(kQueued)) << "each announced once";
    EXPECT_EQ(user->unread().unreadCount, static_cast<std::uint64_t>(kQueued));
    EXPECT_EQ(chatBadge(), std::optional<std::string>("99+"));
}

// A full disk (the database may grow no more): nothing that was not written is acknowledged, so
// the messages wait on the service; once there is room, the next pull brings every one.
TEST_F(UnreadE2E, AFullDiskAcknowledgesNothingAndTheMessagesComeOnceThereIsRoom) {
    constexpr int kQueued = 800;
    logInReceiver();
    // The log-in's own pull ends (both passes answered, nothing waiting) before the disk fills
    // and the messages queue: answered later, it would take them and fail once more.
    const auto pagesRead = [&] { return logCountStartingWith("message--201getUnreadMsgSuc信息字典"); };
    ASSERT_TRUE(loop.runUntil([&] { return pagesRead() >= 2; }, kWait)) << pagesRead() << " pages";
    auto pages = user->db->query("PRAGMA page_count");
    ASSERT_TRUE(pages && !pages->empty());
    ASSERT_TRUE(user->db->exec("PRAGMA max_page_count = " +
                               std::to_string((*pages)[0]["page_count"].integerValue())));
    ASSERT_NO_FATAL_FAILURE(queue(kQueued, "满盘"));

    const auto failures = [&] { return logCountStartingWith("message--未读消息未能写入，拉取停止："); };
    // As after each authentication. The second pull's answer comes after the service has taken
    // whatever the first one sent.
    for (std::size_t pulls : {1u, 2u}) {
        foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
        ASSERT_TRUE(loop.runUntil([&] { return failures() == pulls; }, kWait))
            << failures() << " failed pulls";
    }
    EXPECT_EQ(undelivered(), kQueued) << "nothing acknowledged";
    EXPECT_EQ(storedCount(), 0);
    EXPECT_TRUE(announced().empty());

    ASSERT_TRUE(user->db->exec("PRAGMA max_page_count = 1073741823"));
    foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
    ASSERT_TRUE(loop.runUntil([&] { return undelivered() == 0 && storedCount() == kQueued; }, kWait))
        << "stored " << storedCount() << ", still waiting " << undelivered();
    EXPECT_EQ(announced().size(), static_cast<std::size_t>(kQueued));
}

} // namespace
