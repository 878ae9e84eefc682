// UnreadCounts, the one owner of the chat's unread counters, and the message store beneath it:
// the total never goes below zero, the table mirrors the counts, and every change is told.

#include "common/session/Notifications.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/storage/MessageStore.h"
#include "common/storage/UserDatabase.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>

namespace unread_counts_test {
namespace {

using namespace school;
using foundation::Value;

class UnreadCountsTest : public test::AppTest {
protected:
    UnreadCountsTest() {
        auto db = foundation::Database::open(dir.path() + "/u.db");
        EXPECT_TRUE(db);
        if (!db) return;
        user->db = std::move(db).value();
        for (const char* statement : UserDatabase::schema())
            EXPECT_TRUE(user->db->exec(statement));
    }

    // The UnreadMsg table as conversation → count.
    Value table() {
        Value rows = Value(foundation::Dictionary{});
        for (const Value& row : MessageStore(user->db).unreadRows())
            rows.set(row["uid"].describe(), row["account"]);
        return rows;
    }

    static constexpr std::int64_t kMe = 7;

    // A message of `with` to the user (destType 0) or to the group `with` (1).
    MessageRow row(std::int64_t msgid, std::int64_t with, std::int64_t destType, const char* sendTime,
                   SendState state = SendState::Sent) {
        MessageRow r;
        r.msgid = Value(msgid);
        r.uid = Value(with);
        r.destId = Value(destType == 0 ? kMe : with);
        r.destType = Value(destType);
        r.state = state;
        r.sendTime = Value(sendTime);
        r.with = Value(with);
        return r;
    }

    foundation::TemporaryDirectory dir;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
};

TEST_F(UnreadCountsTest, MarkingReadLowersTheTotalButNeverBelowZeroAndWritesTheTable) {
    struct Case {
        std::uint64_t total;
        Value count;
        std::uint64_t left;
    };
    // A total the counts do not add up to is lowered all the same; a broken count lowers nothing.
    for (const auto& c :
         std::vector<Case>{{5, Value(3), 2}, {2, Value(3), 0}, {4, Value(-7), 4}, {4, Value(), 4}}) {
        SCOPED_TRACE(c.count.describe());
        user->unread().uRdCnt = Value::object({{"101", c.count}, {"102", -2}});
        user->unread().unreadCount = c.total;
        int notices = 0;
        auto token = std::make_shared<int>(0);
        foundation::NotificationCenter::defaultCenter().addObserver(
            token, Notifications::kUnreadCountsChanged, [&](const foundation::Notification&) { ++notices; });

        UnreadCounts counts(user);
        counts.markRead("101");
        EXPECT_EQ(counts.total(), c.left);
        EXPECT_EQ(user->unread().uRdCnt["101"], Value("0"));
        EXPECT_EQ(notices, 1);
        // The table mirrors every count, a broken one as none.
        EXPECT_EQ(table(), Value::object({{"101", 0}, {"102", 0}}));
    }
}

TEST_F(UnreadCountsTest, AddingCountsFromZeroAndTheTotalIsTheSum) {
    user->unread().uRdCnt = Value::object({{"101", -3}, {"900", 2}});
    user->unread().unreadCount = 40;
    UnreadCounts counts(user);
    counts.add("101");
    counts.add("102");
    EXPECT_EQ(user->unread().uRdCnt["101"], Value(1)) << "a broken count starts again from zero";
    EXPECT_EQ(user->unread().uRdCnt["102"], Value(1));
    EXPECT_EQ(counts.total(), 4u);
    EXPECT_TRUE(table().empty()) << "the pull writes the counts with its page";

    ASSERT_TRUE(counts.write(user->unread().uRdCnt));
    EXPECT_EQ(table(), Value::object({{"101", 1}, {"102", 1}, {"900", 2}}));
}

TEST_F(UnreadCountsTest, TheLogInReadsTheTableBackWithThe32BitSum) {
    ASSERT_TRUE(MessageStore(user->db).writeUnread(Value(5), Value(2)));
    ASSERT_TRUE(MessageStore(user->db).writeUnread(Value(9), Value(3)));
    UnreadCounts(user).load();
    EXPECT_EQ(user->unread().uRdCnt, Value::object({{"5", 2}, {"9", 3}}));
    EXPECT_EQ(user->unread().unreadCount, 5u);
}

TEST(SendStateTest, StoredTextsRoundTripAndNothingElseIsAState) {
    for (const SendState state : {SendState::Sending, SendState::Sent, SendState::Failed})
        EXPECT_EQ(sendStateOf(storedText(state)), state);
    EXPECT_EQ(storedText(SendState::Failed), "2");
    for (const char* other : {"", "3", "01", "sent"})
        EXPECT_EQ(sendStateOf(other), std::nullopt) << other;
}

TEST_F(UnreadCountsTest, TheStoreReadsConversationsAndKeepsGroupsWhenNoneIsKept) {
    MessageStore store(user->db);
    ASSERT_TRUE(store.insert(row(1, 101, 0, "2026-12-14 08:00:00")));
    ASSERT_TRUE(store.insert(row(-1, 101, 0, "2026-12-14 09:00:00", SendState::Failed)));
    ASSERT_TRUE(store.insert(row(2, 900, 1, "2026-12-14 10:00:00")));
    ASSERT_TRUE(store.insert(row(3, 901, 1, "2026-12-14 11:00:00")));

    EXPECT_EQ(store.conversation(kMe, 101, 0).size(), 2u);
    // Only the acknowledged ones, when asked so.
    auto latest = store.latestSendTime(kMe, 101, 0, SendState::Sent);
    ASSERT_TRUE(latest && *latest);
    EXPECT_EQ(**latest, Value("2026-12-14 08:00:00"));
    latest = store.latestSendTime(kMe, 101, 0);
    ASSERT_TRUE(latest && *latest);
    EXPECT_EQ(**latest, Value("2026-12-14 09:00:00"));
    EXPECT_EQ(store.lowestMsgid(), -1);
    EXPECT_EQ(store.latestOfEachConversation().size(), 3u);

    store.deleteGroupsExcept({});
    EXPECT_EQ(store.destIds().size(), 4u) << "no group kept deletes nothing";
    store.deleteGroupsExcept({Value(900)});
    EXPECT_EQ(store.destIds(), (std::vector<std::int64_t>{kMe, kMe, 900}));

    // Without a database nothing is read and a write says it failed.
    MessageStore closed(nullptr);
    EXPECT_FALSE(closed.insert(row(4, 101, 0, "2026-12-14 12:00:00")));
    EXPECT_FALSE(closed.latestSendTime(0, 101, 0));
    EXPECT_TRUE(closed.conversation(0, 101, 0).empty());
}

} // namespace
} // namespace unread_counts_test
