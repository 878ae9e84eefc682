#include "common/session/UnreadCounts.h"
#include "tests/app/home/home_fixture.h"

#include <map>
#include <numeric>

namespace home_test {
namespace {

using foundation::Array;

struct Answer {
    enum class Form { Page, Garbled, WithoutDestType };
    int err = -1;
    int destType = 0;
    std::vector<Value> list;
    Form form = Form::Page;
};

struct Request {
    std::int64_t msgId;
    int destType;
    bool operator==(const Request&) const = default;
};

struct Ack {
    std::vector<std::int64_t> ids;
    int destType;
    bool operator==(const Ack&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Request& r) {
    return os << "{msgId " << r.msgId << ", destType " << r.destType << "}";
}
std::ostream& operator<<(std::ostream& os, const Ack& a) {
    os << "{[";
    for (auto id : a.ids)
        os << id << " ";
    return os << "], destType " << a.destType << "}";
}

struct PullCase {
    std::string name{};
    std::vector<Value> stored{}; // Msg rows before the pull, as pulled items (friends)
    std::vector<Answer> answers{};
    std::vector<Request> requests{};
    std::vector<Ack> acks{};
    std::map<std::string, std::int64_t> counts{};
    std::optional<std::string> badge{};
    std::vector<std::int64_t> announced{};
    std::map<std::int64_t, std::int64_t> conversationOf{}; // new Msg rows: msgid -> with
    std::map<std::int64_t, std::int64_t> uidRows{};        // UID: conversation -> destType
    std::string logLine{};                                 // the start of a line logged once
    // Writing the Msg row of this id or a later one fails, as on a full disk.
    std::optional<std::int64_t> failWritesFrom{};
};

void PrintTo(const PullCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Value> itemsFrom(std::int64_t first, std::int64_t last, std::int64_t uid, std::int64_t destId) {
    std::vector<Value> items;
    for (std::int64_t id = first; id <= last; ++id)
        items.push_back(unreadItem(id, uid, destId));
    return items;
}

std::vector<std::int64_t> ids(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> out(static_cast<std::size_t>(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    return out;
}

Answer friends(std::vector<Value> list) {
    return {-1, 0, std::move(list)};
}
Answer groups(std::vector<Value> list) {
    return {-1, 1, std::move(list)};
}
Answer failure(int err) {
    return {err, 0, {}};
}

std::vector<PullCase> pullCases() {
    std::vector<PullCase> cases;
    cases.push_back(
        {.name = "EmptyAnswers", .answers = {friends({}), groups({})}, .requests = {{0, 0}, {0, 1}}});
    cases.push_back({.name = "NinetyNineItemsEndTheFriendPass",
                     .answers = {friends(itemsFrom(1, 99, 2001, kMe)), groups({})},
                     .requests = {{0, 0}, {99, 1}},
                     // The group pass repeats the friend pass's ids, even with nothing new.
                     .acks = {{ids(1, 99), 0}, {ids(1, 99), 1}},
                     .counts = {{"2001", 99}},
                     .badge = "99",
                     .announced = ids(1, 99),
                     .uidRows = {{2001, 0}}});
    {
        std::vector<Value> second = {unreadItem(101, 2002, kMe)};
        cases.push_back({.name = "AFullPageAsksForTheNextOfTheSamePass",
                         .answers = {friends(itemsFrom(1, 100, 2001, kMe)), friends(second), groups({})},
                         .requests = {{0, 0}, {100, 0}, {101, 1}},
                         .acks = {{ids(1, 100), 0}, {ids(1, 101), 0}, {ids(1, 101), 1}},
                         .counts = {{"2001", 100}, {"2002", 1}},
                         .badge = "99+",
                         .announced = ids(1, 101),
                         .uidRows = {{2001, 0}, {2002, 0}}});
    }
    cases.push_back({.name = "TheFriendPassThenTheGroupPass",
                     .answers = {friends({unreadItem(1, 2001, kMe), unreadItem(2, 2002, kMe)}),
                                 groups({unreadItem(3, 2001, 3001), unreadItem(4, 2003, 3001)})},
                     .requests = {{0, 0}, {2, 1}},
                     .acks = {{{1, 2}, 0}, {{1, 2, 3, 4}, 1}},
                     .counts = {{"2001", 1}, {"2002", 1}, {"3001", 2}},
                     .badge = "4",
                     .announced = {1, 2, 3, 4},
                     .conversationOf = {{1, 2001}, {2, 2002}, {3, 3001}, {4, 3001}},
                     .uidRows = {{2001, 0}, {2002, 0}, {3001, 1}}});
    cases.push_back({.name = "AnItemAlreadyStoredIsAcknowledgedButNotCountedTwice",
                     .stored = {unreadItem(7, 2001, kMe)},
                     .answers = {friends({unreadItem(7, 2001, kMe), unreadItem(8, 2001, kMe)}), groups({})},
                     .requests = {{0, 0}, {8, 1}},
                     .acks = {{{7, 8}, 0}, {{7, 8}, 1}},
                     .counts = {{"2001", 1}},
                     .badge = "1",
                     .announced = {8},
                     .conversationOf = {{7, 2001}, {8, 2001}},
                     .uidRows = {{2001, 0}}});
    // The cursor starts at the newest message the user sent (50), not the newest stored (90).
    cases.push_back({.name = "ItemsTheUserSentFromAnotherDeviceKeyByTheReceiverAndCountNothing",
                     .stored = {unreadItem(50, kMe, 2001), unreadItem(90, 2001, kMe)},
                     .answers = {friends({unreadItem(91, kMe, 2001)}), groups({unreadItem(92, kMe, 3001)})},
                     .requests = {{50, 0}, {91, 1}},
                     .acks = {{{91}, 0}, {{91, 92}, 1}},
                     .announced = {91, 92},
                     .conversationOf = {{91, 2001}, {92, 3001}},
                     .uidRows = {{2001, 0}, {3001, 1}}});
    // An ended session turns into "relogin" before the answer reaches the home.
    cases.push_back({.name = "Err30EndsThePull", .answers = {failure(30)}, .requests = {{0, 0}}});
    cases.push_back({.name = "Err90EndsThePull",
                     .answers = {failure(90)},
                     .requests = {{0, 0}},
                     .logLine = "message--数据包不合法"});
    cases.push_back({.name = "Err99MidPullEndsIt",
                     .answers = {friends({unreadItem(1, 2001, kMe)}), failure(99)},
                     .requests = {{0, 0}, {1, 1}},
                     .acks = {{{1}, 0}},
                     .counts = {{"2001", 1}},
                     .badge = "1",
                     .announced = {1},
                     .uidRows = {{2001, 0}},
                     .logLine = "message--服务端错误"});
    // Answers succeed with -1: an "err" 0 (a push's success) changes nothing here.
    cases.push_back({.name = "Err0ChangesNothing", .answers = {failure(0)}, .requests = {{0, 0}}});
    cases.push_back({.name = "AnUnknownErrChangesNothing", .answers = {failure(5)}, .requests = {{0, 0}}});
    // Nothing that did not reach the disk is acknowledged: the service keeps it for the next
    // pull. The rows written before the failure go with the page's transaction.
    cases.push_back(
        {.name = "AFailedWriteAcknowledgesNothingOfItsPageAndStopsThePull",
         .answers = {friends({unreadItem(1, 2001, kMe), unreadItem(2, 2001, kMe), unreadItem(3, 2002, kMe)})},
         .requests = {{0, 0}},
         .logLine = "message--未读消息未能写入，拉取停止：",
         .failWritesFrom = 2});
    cases.push_back(
        {.name = "AFailedWriteOnALaterPageKeepsTheEarlierOnes",
         .answers = {friends(itemsFrom(1, 100, 2001, kMe)), friends({unreadItem(101, 2002, kMe)})},
         .requests = {{0, 0}, {100, 0}},
         .acks = {{ids(1, 100), 0}},
         .counts = {{"2001", 100}},
         .badge = "99+",
         .announced = ids(1, 100),
         .uidRows = {{2001, 0}},
         .logLine = "message--未读消息未能写入，拉取停止：",
         .failWritesFrom = 101});
    cases.push_back({.name = "DataThatDoesNotDecipherEndsThePull",
                     .answers = {{-1, 0, {unreadItem(1, 2001, kMe)}, Answer::Form::Garbled}},
                     .requests = {{0, 0}},
                     .logLine = "message--201getUnreadMsgSuc数据无法读取，拉取结束"});
    // A readable page without "destType" is a page of the friend pass.
    cases.push_back(
        {.name = "DataWithoutItsDestinationTypeIsAFriendPage",
         .answers = {{-1, 0, {unreadItem(1, 2001, kMe)}, Answer::Form::WithoutDestType}, groups({})},
         .requests = {{0, 0}, {1, 1}},
         .acks = {{{1}, 0}, {{1}, 1}},
         .counts = {{"2001", 1}},
         .badge = "1",
         .announced = {1},
         .uidRows = {{2001, 0}}});
    return cases;
}

class UnreadPullTable : public HomeFixture, public ::testing::WithParamInterface<PullCase> {
protected:
    void deliver(const Answer& a) {
        if (a.err != -1) {
            answer(201, a.err, std::nullopt);
            return;
        }
        Value page = Value::object({{"list", Value(Array(a.list.begin(), a.list.end()))}});
        if (a.form != Answer::Form::WithoutDestType) page.set("destType", a.destType);
        if (a.form == Answer::Form::Garbled) {
            // Data under a key the client does not hold (a stale password key).
            fake->receive(inboundEnvelope(Value::object(
                {{"code", 201}, {"err", -1}, {"data", sealPayload(page, "an-older-password-digest")}})));
            return;
        }
        answer(201, -1, page);
    }

    void collect(std::vector<Request>& requests, std::vector<Ack>& acks) {
        for (const Outbound& o : takeWritten()) {
            // Only the authentication frame is marked 0xFF; the far side refuses anything else.
            EXPECT_EQ(o.marker, 0xF0);
            EXPECT_EQ(o.tag, o.code());
            EXPECT_EQ(o.envelope["ssid"], Value("ssid-of-the-session"));
            if (o.code() == 201) {
                requests.push_back({o.payload["msgId"].integerValue(), o.payload["destType"].intValue()});
            } else if (o.code() == 202) {
                Ack ack{{}, o.payload["destType"].intValue()};
                for (const Value& id : o.payload["list"].items())
                    ack.ids.push_back(id.integerValue());
                acks.push_back(std::move(ack));
            } else {
                ADD_FAILURE() << "unexpected code " << o.code();
            }
        }
    }
};

TEST_P(UnreadPullTable, StoresCountsAcknowledgesAndPages) {
    const PullCase& c = GetParam();
    for (const Value& item : c.stored) {
        exec(
            "INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,sendTime,with) "
            "VALUES (?,?,?,?,?,?,0,'',?,?,?)",
            {item["msgId"], item["uid"], item["xm"], item["content"], item["msgType"], item["destId"], "1",
             item["sendTime"], item["uid"].integerValue() == kMe ? item["destId"] : item["uid"]});
    }
    const std::size_t storedRows = rows("SELECT msgid FROM Msg").size();
    if (c.failWritesFrom)
        exec("CREATE TRIGGER fullDisk BEFORE INSERT ON Msg WHEN NEW.msgid >= " +
                 std::to_string(*c.failWritesFrom) +
                 " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END",
             {});

    start();
    std::vector<Request> requests;
    std::vector<Ack> acks;
    collect(requests, acks);
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        ASSERT_GT(requests.size(), i) << "answer " << i << " has no request to answer";
        deliver(c.answers[i]);
        collect(requests, acks);
    }

    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(acks, c.acks);

    std::map<std::string, std::int64_t> counts;
    for (const auto& [key, count] : user->unread().uRdCnt.dict())
        counts[key] = count.integerValue();
    EXPECT_EQ(counts, c.counts);
    std::map<std::string, std::int64_t> storedCounts;
    for (const Value& row : rows("SELECT uid, account FROM UnreadMsg"))
        storedCounts[row["uid"].stringValue()] = row["account"].integerValue();
    EXPECT_EQ(storedCounts, c.counts);
    const std::uint64_t total = std::accumulate(
        c.counts.begin(), c.counts.end(), std::uint64_t{0},
        [](std::uint64_t s, const auto& e) { return s + static_cast<std::uint64_t>(e.second); });
    EXPECT_EQ(user->unread().unreadCount, total);
    EXPECT_EQ(chatBadge(), c.badge);

    std::vector<std::int64_t> announcedIds;
    for (const Value& info : announced)
        announcedIds.push_back(info["msgId"].integerValue());
    EXPECT_EQ(announcedIds, c.announced);
    EXPECT_EQ(rows("SELECT msgid FROM Msg").size(), storedRows + c.announced.size())
        << "one row per new item";
    for (const auto& [msgid, conversation] : c.conversationOf) {
        const auto found = rows("SELECT with FROM Msg WHERE msgid=?", {msgid});
        ASSERT_EQ(found.size(), 1u) << msgid;
        EXPECT_EQ(found[0]["with"].integerValue(), conversation) << msgid;
    }
    std::map<std::int64_t, std::int64_t> uidRows;
    for (const Value& row : rows("SELECT uid, destType FROM UID"))
        uidRows[row["uid"].integerValue()] = row["destType"].integerValue();
    EXPECT_EQ(uidRows, c.uidRows);

    if (!c.logLine.empty()) {
        EXPECT_EQ(logCountStartingWith(c.logLine), 1u) << c.logLine;
    }
    EXPECT_FALSE(anyLogContains("秘密")) << "message contents stay out of the log";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadPullTable, ::testing::ValuesIn(pullCases()),
                         [](const ::testing::TestParamInfo<PullCase>& info) { return info.param.name; });

class UnreadPullTest : public HomeFixture {};

TEST_F(UnreadPullTest, ShowTimeFollowsTheConversationsLatestMessage) {
    // History: the user wrote to 2001 at 08:00, 2002 wrote at 08:00, group 3001 spoke at 08:00;
    // each row with its conversation, as every row is stored.
    const auto store = [&](std::int64_t msgid, std::int64_t uid, std::int64_t destId, int destType) {
        exec("INSERT INTO Msg (msgid,uid,destId,destType,sendTime,with) VALUES (?,?,?,?,?,?)",
             {msgid, uid, destId, destType, "2016-05-01 08:00:00", destId == kMe ? uid : destId});
    };
    store(1, kMe, 2001, 0);
    store(2, 2002, kMe, 0);
    store(3, 2005, 3001, 1);
    start();
    bool rowsBeforeAnnouncement = true;
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, "receivedAMsg", [&](const foundation::Notification& n) {
            const auto found = rows("SELECT msgid FROM Msg WHERE msgid=?", {n.userInfo["msgId"]});
            rowsBeforeAnnouncement =
                rowsBeforeAnnouncement && found.size() == 1 && user->unread().unreadCount > 0;
        });
    takeWritten();

    answer(201, -1,
           Value::object({{"list", Value::array({unreadItem(10, 2001, kMe, "2016-05-01 08:05:00"),
                                                 unreadItem(11, 2002, kMe, "2016-05-01 08:05:01"),
                                                 unreadItem(12, 2003, kMe, "2016-05-01 09:30:00"),
                                                 unreadItem(13, 2003, kMe, "2016-05-01 09:31:00"),
                                                 unreadItem(14, kMe, 2004, "2016-05-01 10:00:00")})},
                          {"destType", 0}}));
    answer(201, -1,
           Value::object({{"list", Value::array({unreadItem(20, 2006, 3001, "2016-05-01 08:04:00"),
                                                 unreadItem(21, 2006, 3002, "2016-05-01 08:04:00")})},
                          {"destType", 1}}));

    const std::map<std::int64_t, std::string> expected = {
        {10, ""},            // 300 s after the user's own message to 2001: not more than 300
        {11, "05-01 08:05"}, // 301 s after 2002's
        {12, "05-01 09:30"}, // a first message
        {13, ""},            // a minute after the one just pulled
        {14, "05-01 10:00"}, // sent from another device to a conversation without history
        {20, ""},            // the group's history counts, whoever wrote it
        {21, "05-01 08:04"}, // another group's does not
    };
    for (const auto& [msgid, showTime] : expected) {
        const auto found = rows("SELECT showTime FROM Msg WHERE msgid=?", {msgid});
        ASSERT_EQ(found.size(), 1u) << msgid;
        EXPECT_EQ(found[0]["showTime"].stringValue(), showTime) << msgid;
    }
    EXPECT_EQ(user->unread().lastTime, "05-01 08:04");
    EXPECT_EQ(user->unread().lastMsgContent, "秘密-21");
    EXPECT_TRUE(rowsBeforeAnnouncement) << "rows and counts are written before each announcement";

    // One row in full, and its announcement: the item with the pass's destination type.
    const auto row = rows("SELECT * FROM Msg WHERE msgid=11").at(0);
    EXPECT_EQ(row, Value::object({{"msgid", 11},
                                  {"uid", 2002},
                                  {"xm", "张老师"},
                                  {"content", "秘密-11"},
                                  {"msgType", 0},
                                  {"destId", kMe},
                                  {"destType", 0},
                                  {"showTime", "05-01 08:05"},
                                  {"isSuccess", "1"},
                                  {"sendTime", "2016-05-01 08:05:01"},
                                  {"hash", nullptr},
                                  {"with", 2002}}));
    Value info = unreadItem(11, 2002, kMe, "2016-05-01 08:05:01");
    info.set("destType", 0);
    ASSERT_EQ(announced.size(), 7u);
    EXPECT_EQ(announced[1], info);
}

// What the pull knows of Msg between pages and pulls follows rows written and deleted by
// others on the same database, and other writes make it forget no stored message.
TEST_F(UnreadPullTest, RowsWrittenElsewhereBetweenPullsCountForTheNextOne) {
    start();
    takeWritten();
    const auto friendsPage = [&](std::vector<Value> items) {
        answer(201, -1, Value::object({{"list", Value(Array(items.begin(), items.end()))}, {"destType", 0}}));
        answer(201, -1, Value::object({{"list", Value(Array{})}, {"destType", 1}}));
    };
    friendsPage({unreadItem(1, 2001, kMe, "2016-05-01 08:00:00")});
    ASSERT_EQ(rows("SELECT msgid FROM Msg").size(), 1u);

    // The user deletes the message and writes to 2001 from this phone an hour later.
    exec("DELETE FROM Msg WHERE msgid=?", {1});
    exec("INSERT INTO Msg (msgid,uid,destId,destType,sendTime,with) VALUES (?,?,?,0,?,?)",
         {5, kMe, 2001, "2016-05-01 09:00:00", 2001});
    announced.clear();
    foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
    friendsPage(
        {unreadItem(1, 2001, kMe, "2016-05-01 08:00:00"), unreadItem(6, 2001, kMe, "2016-05-01 09:04:00")});

    ASSERT_EQ(announced.size(), 2u) << "the deleted message is stored again";
    for (const std::int64_t msgid : {1, 6}) {
        const auto found = rows("SELECT showTime FROM Msg WHERE msgid=?", {msgid});
        ASSERT_EQ(found.size(), 1u) << msgid;
        EXPECT_EQ(found[0]["showTime"].stringValue(), "") << msgid << ": within 300 s of the 09:00 message";
    }

    // The user reads the conversation (its count is written); the service sends 6 again with a
    // new one: 6 is still known, neither stored nor counted twice.
    school::UnreadCounts::current().markRead("2001");
    announced.clear();
    foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
    friendsPage(
        {unreadItem(6, 2001, kMe, "2016-05-01 09:04:00"), unreadItem(7, 2001, kMe, "2016-05-01 09:05:00")});
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]["msgId"], Value(7));
    EXPECT_EQ(rows("SELECT msgid FROM Msg WHERE msgid=6").size(), 1u);
    EXPECT_EQ(user->unread().uRdCnt["2001"], Value(1));
}

// After a failed write the messages stay with the service; once there is room, the next pull
// brings every one of them.
TEST_F(UnreadPullTest, WhatAFailedWriteLeftComesWithTheNextPull) {
    exec("CREATE TRIGGER fullDisk BEFORE INSERT ON Msg BEGIN SELECT RAISE(FAIL, 'database or disk is full'); "
         "END",
         {});
    start();
    takeWritten();
    const Value page = Value::object(
        {{"list", Value::array({unreadItem(1, 2001, kMe), unreadItem(2, 2002, kMe)})}, {"destType", 0}});
    answer(201, -1, page);
    EXPECT_TRUE(takeWritten().empty()) << "no acknowledgement, no next page";
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(user->unread().unreadCount, 0u);

    exec("DROP TRIGGER fullDisk", {});
    foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
    answer(201, -1, page);
    const auto sent = takeWritten();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1].code(), 202);
    EXPECT_EQ(sent[1].payload["list"], Value::array({1, 2}));
    EXPECT_EQ(rows("SELECT msgid FROM Msg").size(), 2u);
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(user->unread().unreadCount, 2u);
}

// A server that answers full pages for ever would keep the phone busy: the pull stops after a
// bound and says so, acknowledging what it stored.
TEST_F(UnreadPullTest, AServerThatAnswersFullPagesForEverIsLeftAfterABound) {
    start();
    model().setMaxPagesPerPull(3);
    takeWritten();
    std::vector<Outbound> sent;
    for (std::int64_t page = 0; page < 3; ++page) {
        std::vector<Value> items = itemsFrom(page * 100 + 1, page * 100 + 100, 2001, kMe);
        answer(201, -1, Value::object({{"list", Value(Array(items.begin(), items.end()))}, {"destType", 0}}));
        for (auto& o : takeWritten())
            sent.push_back(std::move(o));
    }
    std::vector<int> codes;
    for (const auto& o : sent)
        codes.push_back(o.code());
    EXPECT_EQ(codes, (std::vector<int>{202, 201, 202, 201, 202})) << "no fourth page asked";
    EXPECT_EQ(sent.back().payload["list"].size(), 300u);
    EXPECT_TRUE(logged("message--拉取已达3页，本次拉取停止"));
}

TEST_F(UnreadPullTest, TheAlertPlaysAtTheEndOfAPassBySettingsS8AndS9) {
    start();
    // The pull of the view's loading finds nothing.
    answer(201, -1, Value::object({{"list", Value(Array{})}, {"destType", 0}}));
    answer(201, -1, Value::object({{"list", Value(Array{})}, {"destType", 1}}));

    std::int64_t nextId = 100;
    const auto page = [&](std::size_t n, std::int64_t firstSender, std::int64_t destId) {
        std::vector<Value> items;
        for (std::size_t i = 0; i < n; ++i)
            items.push_back(unreadItem(++nextId, i == 0 ? firstSender : 2001, destId));
        return items;
    };
    struct Case {
        const char* name;
        const char* s8;
        const char* s9;
        std::vector<std::vector<Value>> friendPages;
        std::vector<Value> groupPage;
        std::size_t sounds;
    };
    const Case cases[] = {
        {"both on, others in both passes", "YES", "YES", {page(2, 2001, kMe)}, page(1, 2002, 3001), 2},
        {"friend alerts off", "NO", "YES", {page(2, 2001, kMe)}, page(1, 2002, 3001), 1},
        {"group alerts off", "YES", "NO", {page(2, 2001, kMe)}, page(1, 2002, 3001), 1},
        {"the first item is the user's own", "YES", "YES", {page(3, kMe, 2001)}, {}, 0},
        {"nothing new", "YES", "YES", {{}}, {}, 0},
        // A full page is no end of a pass; the short page after it is.
        {"a full page, then a short one", "YES", "YES", {page(100, 2001, kMe), page(1, 2001, kMe)}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->settingDic.set("s8", c.s8);
        user->settingDic.set("s9", c.s9);
        media::SystemSound::clearRequests();
        takeWritten();
        foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
        const auto sent = takeWritten();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].payload["destType"], Value(0)) << "every start begins with the friends";
        for (const auto& list : c.friendPages) {
            answer(201, -1,
                   Value::object({{"list", Value(Array(list.begin(), list.end()))}, {"destType", 0}}));
            loop.advance(core::seconds(2)); // beyond the alert's own minimum interval
        }
        answer(
            201, -1,
            Value::object({{"list", Value(Array(c.groupPage.begin(), c.groupPage.end()))}, {"destType", 1}}));
        loop.advance(core::seconds(2));
        EXPECT_EQ(media::SystemSound::requests().size(), c.sounds);
        EXPECT_TRUE(model().unreadMsgArray().empty()) << "the pull ended";
    }
}

TEST_F(UnreadPullTest, AcknowledgementAnswersAreOnlyLogged) {
    start();
    takeWritten();
    answer(202, -1, Value::object({{"list", Value::array({1, 2})}, {"destType", 0}}));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const std::string& l) {
        return l.rfind("message--202didReceiceUnreadMsgSuc信息：", 0) == 0 &&
               l.find("\"list\"") != std::string::npos;
    }));
    answer(202, 99, std::nullopt);
    EXPECT_TRUE(logged("message--服务端错误"));
    EXPECT_TRUE(takeWritten().empty()) << "nothing is sent again";
}

TEST_F(UnreadPullTest, WithoutANetworkOrASessionTheHomeShowsTheStoredTotalAndAsksNothing) {
    const struct {
        std::int64_t network;
        const char* ssid;
        std::uint64_t stored;
        std::optional<std::string> badge;
    } cases[] = {{0, "ssid-of-the-session", 100, "99+"}, {2, "", 3, "3"}, {0, "", 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        user->connection().networkStatus = c.network;
        user->setSsid(c.ssid);
        user->unread().unreadCount = c.stored;
        start();
        EXPECT_TRUE(fake->written().empty());
        EXPECT_EQ(chatBadge(), c.badge);
    }
}

} // namespace
} // namespace home_test
