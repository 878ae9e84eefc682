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
        for (const char* index : UserDatabase::kMsgIndexes)
            EXPECT_TRUE(user->db->exec(index));
    }

    // The UnreadMsg table as conversation → count.
    Value table() {
        Value rows = Value(foundation::Dictionary{});
        for (const Value& row : MessageStore(user->db).unreadRows())
            rows.set(row["uid"].describe(), row["account"]);
        return rows;
    }

    // The destId of every Msg row, in the order they were stored.
    Value destinations() {
        Value ids{foundation::Array{}};
        auto rows = user->db->query("SELECT destId FROM Msg ORDER BY rowid");
        EXPECT_TRUE(rows);
        for (const Value& row : rows ? *rows : std::vector<Value>{})
            ids.append(row["destId"]);
        return ids;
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
    EXPECT_EQ(destinations().size(), 4u) << "no group kept deletes nothing";
    store.deleteGroupsExcept({Value(900)});
    EXPECT_EQ(destinations(), Value::array({kMe, kMe, 900}));

    // Without a database nothing is read and a write says it failed.
    MessageStore closed(nullptr);
    EXPECT_FALSE(closed.insert(row(4, 101, 0, "2026-12-14 12:00:00")));
    EXPECT_FALSE(closed.latestSendTime(0, 101, 0));
    EXPECT_TRUE(closed.conversation(0, 101, 0).empty());
}

// A destination is held by every row whose destId reads as its number, as the chat tab reads
// the column: NULL, a blob and a text without digits as 0, a text by its leading digits, a
// real cut toward zero.
TEST_F(UnreadCountsTest, ADestinationIsHeldByTheRowsWhoseDestIdReadsAsItsNumber) {
    const struct {
        Value stored;
        std::int64_t asked;
        bool held;
    } cases[] = {
        {Value(900), 900, true},
        {Value(900), 901, false},
        {Value(900), 0, false},
        {Value(), 0, true},
        {Value(), 1, false},
        {Value("abc"), 0, true},
        {Value("12abc"), 12, true},
        {Value("12abc"), 0, false},
        {Value(31.7), 31, true},
        {Value(31.7), 32, false},
        {Value(-4.5), -4, true},
        {Value(-4.5), -5, false},
        {Value(foundation::Data{'9'}), 0, true},
        {Value(foundation::Data{'9'}), 9, false},
    };
    MessageStore store(user->db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.describe() + " asked as " + std::to_string(c.asked));
        ASSERT_TRUE(user->db->run("DELETE FROM Msg"));
        ASSERT_TRUE(user->db->run("INSERT INTO Msg (msgid,destId,destType) VALUES (1,?,0)", {c.stored}));
        EXPECT_EQ(store.holdsDestId(c.asked), c.held);
    }
    EXPECT_FALSE(MessageStore(nullptr).holdsDestId(0));
}

// Groups left lose their rows by the value of their destination, whatever its type; a NULL
// one is no group left, and no person's row goes with a group of the same number.
TEST_F(UnreadCountsTest, GroupsLeftLoseTheirRowsWhateverTheirDestinationIs) {
    std::int64_t msgid = 0;
    for (const auto& [destId, destType] : std::vector<std::pair<Value, int>>{{Value(900), 1},
                                                                             {Value(901), 1},
                                                                             {Value(), 1},
                                                                             {Value("g1"), 1},
                                                                             {Value(5.5), 1},
                                                                             {Value(900), 1},
                                                                             {Value(901), 0},
                                                                             {Value(kMe), 0}})
        ASSERT_TRUE(user->db->run("INSERT INTO Msg (msgid,destId,destType) VALUES (?,?,?)",
                                  {Value(++msgid), destId, Value(destType)}));
    MessageStore store(user->db);
    store.deleteGroupsExcept({Value(900)});
    EXPECT_EQ(destinations(), Value::array({Value(900), Value::null(), Value(900), Value(901), Value(kMe)}));
    store.deleteGroupMessages();
    EXPECT_EQ(destinations(), Value::array({Value(901), Value(kMe)}));
}

} // namespace
} // namespace unread_counts_test
