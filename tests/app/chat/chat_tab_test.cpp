// The chat tab: the conversation list from the Msg and UID rows, unread counts and the tab's
// badge, swipe delete, the empty view, the offline banner, and the friends, groups and bound
// students it keeps for the contacts segment, all on the fake HTTP transport and the manual
// clock.
#include "chat/ChatGroupViewController.h"
#include "chat/ChatMainViewController.h"
#include "chat/chatTableViewCell.h"
#include "common/storage/DataPacker.h"
#include "common/storage/MessageStore.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "tests/support/chat_fixture.h"

using namespace school;

namespace {

using chat_test::ChatTest;
using foundation::Value;
using net::FakeHttpTransport;

Value friendRecord(int uid, const char* nick, int utype) {
    return Value::object({{"uid", uid}, {"nick", nick}, {"utype", utype}, {"icon", Value()}});
}

class ChatTab : public ChatTest {
protected:
    ChatTab() {
        user->identity().uid = "7";
        user->setSsid("tab-session-1");
        user->identity().utype = 2;
        user->connection().networkStatus = 2;
        EXPECT_TRUE(UserDatabase(user).dataBase());
        UserDatabase(user).createDBTable();
        user->paths().UidNickInfoDicPath = user->paths().dbDir + "/UidNickInfo.plist";
        user->paths().UidXmInfoDicPath = user->paths().dbDir + "/UidXmInfo.plist";
        user->paths().chatPersonIconPath = user->paths().dbDir + "/icon_uid.plist";
        user->contacts().UidNickInfoDic = Value::object({{"101", "小明妈妈"}, {"102", "Tom"}});
        user->contacts().UidXmInfoDic = Value(foundation::Dictionary{});
        user->contacts().groupInfoDic =
            Value::object({{"900", Value::object({{"id", 900}, {"name", "三年级一班"}, {"type", 2}})}});
        http->setResponder([this](const FakeHttpTransport::Request& request) { return answer(request); });
    }

    net::HttpResponse answer(const FakeHttpTransport::Request& request) {
        const std::string path = request.path();
        if (path.ends_with("/getContactList"))
            return FakeHttpTransport::json(
                Value::object({{"err", friendsErr}, {"data", Value::object({{"list", friends}})}}));
        if (path.ends_with("/queryCtgList"))
            return FakeHttpTransport::json(
                Value::object({{"err", 0}, {"data", Value::object({{"list", groups}})}}));
        if (path.ends_with("/get_stu_info"))
            return FakeHttpTransport::json(
                Value::object({{"err", 0}, {"info", Value::object({{"list", students}})}}));
        if (path.ends_with("/GetWantUser")) return FakeHttpTransport::json(Value::object({{"err", 1}}));
        if (path.ends_with("/deleteFriendContact"))
            return FakeHttpTransport::json(Value::object({{"err", 100}}));
        return FakeHttpTransport::transportFailure();
    }

    void message(int msgid, int with, int destType, const char* content, const char* sendTime,
                 const char* isSuccess = "1", int msgType = 0, bool withUid = true) {
        ASSERT_TRUE(
            user->db->run("INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
                          "sendTime,hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                          {msgid, with, "", content, msgType, destType == 1 ? with : 7, destType, "",
                           isSuccess, sendTime, "", with}));
        if (withUid) {
            ASSERT_TRUE(
                user->db->run("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)", {with, destType}));
        }
    }

    void open() {
        tabs = std::make_shared<ui::TabBarController>();
        screen = std::make_shared<ChatMainViewController>();
        nav = std::make_shared<ui::NavigationController>(screen);
        tabs->setViewControllers({std::make_shared<ui::ViewController>(), nav});
        tabs->setSelectedIndex(1);
        window->setRootViewController(tabs);
        driver->settle();
    }

    std::shared_ptr<chatTableViewCell> row(int r) {
        return std::dynamic_pointer_cast<chatTableViewCell>(screen->chatList->cellForRowAtIndexPath({0, r}));
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int r = 0; r < screen->chatList->numberOfRowsInSection(0); ++r)
            out.push_back(row(r)->nameLabel->text());
        return out;
    }
    std::optional<std::string> badge() const { return nav->tabBarItem()->badgeValue(); }
    std::int64_t unreadRow(int key) {
        auto rows = user->db->query("SELECT account FROM UnreadMsg WHERE uid=?", {key});
        return rows && !rows->empty() ? (*rows)[0]["account"].integerValue() : -1;
    }
    std::int64_t count(const char* sql) { return (*user->db->query(sql))[0]["n"].integerValue(); }
    void swipeDelete(int r) {
        ASSERT_TRUE(driver->pan(row(r)->nameLabel, {-80, 0}));
        ASSERT_TRUE(driver->tap("chatTableViewCell/Button'删除'"));
        driver->settle();
    }

    Value friends = Value::array({friendRecord(101, "小明妈妈", 1), friendRecord(102, "Tom", 3)});
    int friendsErr = 0;
    Value groups =
        Value::array({Value::object({{"id", 900}, {"name", "三年级一班"}, {"type", 2}, {"icon", Value()}})});
    Value students = Value::array({});
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ChatMainViewController> screen;
};

TEST_F(ChatTab, ConversationsShowTheirNewestMessageNewestFirst) {
    // Inserted out of time order: the newest is chosen by its send time, not its row.
    message(1, 101, 0, "晚上见", "2026-12-14 20:00:00");
    message(2, 101, 0, "早上好[微笑]", "2026-12-14 08:00:00");
    message(3, 102, 0, "hello", "2026-12-13 09:00:00");
    message(4, 102, 0, "pic-key", "2026-12-14 09:30:00", "2", 1);
    message(5, 900, 1, "voice-key", "2026-12-14 10:00:00", "1", 2);
    message(6, 103, 0, "no UID row", "2026-12-14 23:00:00", "1", 0, false);
    // A conversation's UID row without any message of it lists nothing.
    ASSERT_TRUE(user->db->run("INSERT INTO UID (uid,destType) VALUES (104,0)"));
    user->unread().uRdCnt = Value::object({{"101", 3}, {"900", 12}});
    open();

    EXPECT_EQ(screen->chatIDArray, (std::vector<std::string>{"101", "900", "102"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"小明妈妈", "三年级一班", "Tom"}));
    EXPECT_EQ(screen->msgAtIndex({0, 0}), "晚上见");
    EXPECT_EQ(screen->msgAtIndex({0, 1}), "语音");
    EXPECT_EQ(screen->msgAtIndex({0, 2}), "图片");
    EXPECT_EQ(row(0)->msgCountLabel->text(), "3");
    EXPECT_EQ(row(1)->msgCountLabel->text(), "12");
    EXPECT_EQ(row(2)->msgCountLabel->text(), "(null)");
    row(2)->layoutIfNeeded();
    EXPECT_FALSE(row(2)->faileImg->isHidden()) << "an own message not acknowledged";
    EXPECT_EQ(row(2)->faileLabel->text(), "图片");
    EXPECT_FALSE(screen->noMessageView->superview());
    // Group badges come from the group's type.
    EXPECT_EQ(row(1)->typeStr, "2");
    EXPECT_EQ(row(0)->typeStr, "1") << "the friend's own type";

    // Of two messages stored in the same second the later one counts; an emoticon key reads
    // as its text.
    message(7, 101, 0, "first", "2026-12-14 21:00:00");
    message(8, 101, 0, "早上好[微笑]", "2026-12-14 21:00:00");
    foundation::NotificationCenter::defaultCenter().post("receivedAMsg");
    EXPECT_EQ(screen->msgAtIndex({0, 0}), "早上好\U0001F60A");
}

// Each message a pull stores and announces moves its conversation's row just as reading the
// whole list again would.
TEST_F(ChatTab, AnAnnouncedMessageLeavesTheListAsAFreshReadWould) {
    message(1, 101, 0, "a", "2026-12-14 08:00:00");
    message(2, 102, 0, "b", "2026-12-14 09:00:00");
    message(3, 900, 1, "c", "2026-12-14 10:00:00");
    open();
    const auto rows = [this] {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < screen->chatIDArray.size(); ++r)
            out.push_back(screen->chatIDArray[r] + "|" + screen->chatDestTypeArray[r] + "|" +
                          screen->chatDestIdArray[r] + "|" + screen->lastMsg[r] + "|" +
                          screen->msgTypeArray[r] + "|" + screen->lastMsgTime[r] + "|" +
                          screen->sendState[r]);
        return out;
    };
    const struct {
        const char* name;
        int uid, destId, destType;
        const char* content;
        const char* sendTime;
        int msgType;
    } cases[] = {
        {"newer: its row goes first", 101, 7, 0, "newest", "2026-12-14 11:00:00", 0},
        {"older than its row's: nothing moves", 102, 7, 0, "old news", "2026-12-14 07:00:00", 0},
        {"as new as the first: stored last, it goes first", 102, 7, 0, "tie", "2026-12-14 11:00:00", 1},
        {"a group's, from a member", 55, 900, 1, "group", "2026-12-14 12:00:00", 0},
        {"an own message from another phone", 7, 101, 0, "mine", "2026-12-14 13:00:00", 0},
        {"of a conversation not listed yet", 103, 7, 0, "new friend", "2026-12-14 06:00:00", 2},
    };
    int msgid = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored as the pull stores it.
        const int with = c.destId == 7 ? c.uid : c.destId;
        ASSERT_TRUE(user->db->run(
            "INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
            "sendTime,hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            {++msgid, c.uid, "", c.content, c.msgType, c.destId, c.destType, "", "1", c.sendTime, "", with}));
        ASSERT_TRUE(
            user->db->run("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)", {with, c.destType}));
        foundation::NotificationCenter::defaultCenter().post("receivedAMsg", Value(),
                                                             Value::object({{"msgId", msgid},
                                                                            {"uid", c.uid},
                                                                            {"xm", ""},
                                                                            {"content", c.content},
                                                                            {"msgType", c.msgType},
                                                                            {"destId", c.destId},
                                                                            {"sendTime", c.sendTime},
                                                                            {"destType", c.destType}}));
        const auto shown = rows();
        screen->selectLatest();
        EXPECT_EQ(shown, rows());
    }
    EXPECT_EQ(screen->chatIDArray, (std::vector<std::string>{"101", "900", "102", "103"}));
}

TEST_F(ChatTab, ARowTapClearsItsCountAndTheBadgeFollows) {
    message(1, 101, 0, "a", "2026-12-14 08:00:00");
    message(2, 102, 0, "b", "2026-12-14 09:00:00");
    user->unread().uRdCnt = Value::object({{"101", 3}, {"102", 2}});
    user->unread().unreadCount = 5;
    auto& screens = recordScreens();
    open();
    ASSERT_TRUE(driver->tap(row(1)->nameLabel));
    driver->settle();
    EXPECT_EQ(user->unread().uRdCnt["101"].integerValue(), 0);
    EXPECT_EQ(unreadRow(101), 0);
    EXPECT_EQ(unreadRow(102), 2);
    EXPECT_EQ(user->unread().unreadCount, 2u);
    EXPECT_EQ(badge(), "2");
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"conversation(101, 0, 小明妈妈)"});
    EXPECT_EQ(screens.openings().back().nav.lock(), nav);

    // A count the session never had stays at zero.
    user->unread().unreadCount = 0;
    user->unread().uRdCnt.set("102", Value(4));
    ASSERT_TRUE(driver->tap(row(0)->nameLabel));
    EXPECT_EQ(user->unread().unreadCount, 0u) << "never below zero";
    EXPECT_EQ(badge(), std::nullopt);
}

TEST_F(ChatTab, SwipeDeleteDropsTheRowButKeepsTheMessages) {
    message(1, 101, 0, "a", "2026-12-14 08:00:00");
    message(2, 102, 0, "b", "2026-12-14 09:00:00", "2");
    message(3, 900, 1, "c", "2026-12-14 10:00:00");
    user->unread().uRdCnt = Value::object({{"102", 150}, {"900", 1}});
    user->unread().unreadCount = 151;
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"三年级一班", "Tom", "小明妈妈"}));

    swipeDelete(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tom", "小明妈妈"}));
    EXPECT_EQ(screen->sendState, (std::vector<std::string>{"2", "1"})) << "later rows keep their state";
    EXPECT_EQ(badge(), "99+");
    EXPECT_EQ(user->unread().unreadCount, 150u);
    EXPECT_EQ(count("SELECT count(*) AS n FROM UID WHERE uid=900"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM Msg WHERE with=900"), 1);

    swipeDelete(0);
    swipeDelete(0);
    EXPECT_TRUE(screen->chatIDArray.empty());
    EXPECT_EQ(badge(), std::nullopt);
    EXPECT_EQ(screen->noMessageView->superview(), screen->chatList.get());
    EXPECT_TRUE(driver->exists(std::string("'") + ChatMainViewController::kEmptyText + "'"));

    // A new message of a deleted conversation brings it back with its history.
    message(4, 102, 0, "again", "2026-12-14 11:00:00");
    foundation::NotificationCenter::defaultCenter().post("receivedAMsg");
    EXPECT_EQ(screen->chatIDArray, std::vector<std::string>{"102"});
    EXPECT_EQ(count("SELECT count(*) AS n FROM Msg WHERE with=102"), 2);
    EXPECT_FALSE(screen->noMessageView->superview());
}

TEST_F(ChatTab, AGroupRefreshPrunesTheMessagesOfGroupsLeft) {
    message(1, 900, 1, "stays", "2026-12-14 08:00:00");
    message(2, 901, 1, "goes", "2026-12-14 09:00:00");
    message(3, 101, 0, "person", "2026-12-14 07:00:00");
    user->unread().uRdCnt = Value::object({{"900", 2}, {"901", 5}, {"101", 1}});
    user->unread().unreadCount = 8;
    open();
    EXPECT_EQ(count("SELECT count(*) AS n FROM Msg WHERE destId=901"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM Msg"), 2);
    EXPECT_EQ(user->unread().uRdCnt["901"].integerValue(), 0);
    EXPECT_EQ(unreadRow(901), 0);
    EXPECT_EQ(user->unread().unreadCount, 3u);
    EXPECT_EQ(badge(), "3");
    EXPECT_EQ(screen->chatIDArray, (std::vector<std::string>{"900", "101"}));
    EXPECT_EQ(count("SELECT count(*) AS n FROM GroupList"), 1);

    // Leaving the last group: its messages and its count go too; a person's stay.
    groups = Value::array({});
    screen->getGroupList();
    driver->settle();
    EXPECT_EQ(count("SELECT count(*) AS n FROM Msg WHERE destType=1"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM Msg WHERE destType=0"), 1);
    EXPECT_EQ(count("SELECT count(*) AS n FROM GroupList"), 0);
    EXPECT_EQ(user->unread().uRdCnt["900"].integerValue(), 0);
    EXPECT_EQ(badge(), "1");
    EXPECT_EQ(screen->chatIDArray, (std::vector<std::string>{"101"}));
}

// The group list's answer clears the count of each listed destination no message holds any
// more, whoever deleted its messages; the list knows a conversation whose newest message was
// received by the user's own id, which any received message still holds.
TEST_F(ChatTab, TheGroupListsAnswerClearsTheCountsOfDestinationsWithoutMessages) {
    message(1, 101, 0, "from 101", "2026-12-14 08:00:00");
    message(2, 103, 0, "from 103", "2026-12-14 09:00:00");
    ASSERT_TRUE(user->db->run(
        "INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
        "sendTime,hash,with) VALUES (3,7,'','to 102',0,102,0,'','1','2026-12-14 10:00:00','',102)"));
    ASSERT_TRUE(user->db->run("INSERT INTO UID (uid,destType) VALUES (102,0)"));
    message(4, 900, 1, "group", "2026-12-14 11:00:00");
    user->unread().uRdCnt = Value::object({{"101", 1}, {"102", 2}, {"103", 4}, {"900", 3}});
    user->unread().unreadCount = 10;
    open();
    ASSERT_EQ(screen->chatDestIdArray, (std::vector<std::string>{"900", "102", "7", "7"}));

    // Both conversations deleted elsewhere while the list shows them.
    MessageStore::current().deleteConversation(101, 0);
    MessageStore::current().deleteConversation(102, 0);
    screen->getGroupList();
    driver->settle();
    EXPECT_EQ(user->unread().uRdCnt, Value::object({{"101", 1}, {"102", "0"}, {"103", 4}, {"900", 3}}));
    EXPECT_EQ(unreadRow(102), 0);
    EXPECT_EQ(badge(), "8");
    EXPECT_EQ(screen->chatIDArray, (std::vector<std::string>{"900", "103"}));
}

TEST_F(ChatTab, FriendsGroupsAndBoundStudentsFollowTheUserType) {
    const struct {
        int type;
        std::vector<std::string> entries;
        bool asksForStudents;
    } cases[] = {
        {1, {"新的朋友", "群组", "我绑定的学生"}, true},
        {3, {"新的朋友", "群组", "我绑定的学生"}, true},
        {2, {"新的朋友", "群组", "我的代课班级"}, false},
        {4, {"新的朋友", "群组", "我的家长", "我的老师"}, false},
    };
    students = Value::array({Value::object({{"uid", 103}, {"xm", "刘小洋"}, {"icon", "k103"}})});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        user->identity().utype = c.type;
        http->clearRequests();
        open();
        EXPECT_EQ(screen->contacts->bindingArray(), c.entries);
        EXPECT_EQ(http->count("/v2/get_stu_info"), c.asksForStudents ? 1u : 0u);
        EXPECT_EQ(http->count("/v2/getContactList"), 1u);
        EXPECT_EQ(http->count("/v2/queryCtgList"), 2u) << "first load and first appearance";
        EXPECT_EQ(user->contacts().allFriendUIDArray, Value::array({101, 102}));
        EXPECT_EQ(screen->contacts->numberOfSections(), 3) << "entries, T, X";
    }
    // The bound student is named by its full name, in the files too.
    EXPECT_EQ(user->contacts().UidNickInfoDic["103"], Value("刘小洋"));
    EXPECT_EQ(user->contacts().UidXmInfoDic["103"], Value("刘小洋"));
    EXPECT_EQ(user->contacts().chatPersonIconDic["103"], Value("k103"));

    // A conversation with a bound student who is no friend shows the student badge.
    user->identity().utype = 1;
    message(1, 103, 0, "hi", "2026-12-14 08:00:00");
    message(2, 102, 0, "hi", "2026-12-14 07:00:00");
    open();
    EXPECT_EQ(screen->typeFrom({0, 0}), "4");
    EXPECT_EQ(screen->typeFrom({0, 1}), "3");
}

TEST_F(ChatTab, TheFriendListKeepsItsCacheWhenTheServerHasNothing) {
    open();
    ASSERT_EQ(user->contacts().allFriendListArray.size(), 2u);
    friendsErr = 5;
    friends = Value::array({});
    screen->getFrdList();
    driver->settle();
    EXPECT_EQ(user->contacts().allFriendListArray.size(), 2u);
    EXPECT_EQ(Toast::toastsOn(*screen->view()).size(), 1u) << "暂无数据";

    // An empty list that succeeds empties it: one FriendList row holding nothing.
    friendsErr = 0;
    screen->getFrdList();
    driver->settle();
    EXPECT_EQ(user->contacts().allFriendListArray.size(), 0u);
    EXPECT_EQ(count("SELECT count(*) AS n FROM FriendList"), 1);
    EXPECT_EQ(screen->contacts->numberOfSections(), 1);
}

TEST_F(ChatTab, TheSegmentsWearTheirPicturesAndTheSelectedTitleIsBlue) {
    open();
    auto& seg = *screen->seg;
    const auto blue = graphics::Color::rgb(0, 167, 241);
    EXPECT_EQ(seg.backgroundImage(ui::ControlState::Selected)->name(), "segChecked.png");
    EXPECT_EQ(seg.backgroundImage(ui::ControlState::Normal)->name(), "segUnChecked.png");
    EXPECT_EQ(seg.dividerImage()->name(), "segDicLine.png");
    EXPECT_FALSE(seg.dividerImage()->isPlaceholder());
    EXPECT_EQ(seg.titleColor(0), blue);
    EXPECT_EQ(seg.titleColor(1), graphics::Color::black());
    ASSERT_TRUE(driver->tap("SegmentedControl/'通讯录'"));
    EXPECT_EQ(seg.titleColor(0), graphics::Color::black());
    EXPECT_EQ(seg.titleColor(1), blue);
}

TEST_F(ChatTab, AConfirmedDeletionRemovesTheFriendAndReloads) {
    open();
    seedHeadPicture("x", graphics::Image::named("ic_head.png"));
    screen->seg->setSelectedSegmentIndex(1);
    screen->segTabAcction();
    driver->settle();
    http->clearRequests();
    screen->deleteFriend(Value(102));
    driver->settle();
    ASSERT_EQ(http->bodies("/v2/deleteFriendContact").size(), 1u);
    EXPECT_EQ(http->bodies("/v2/deleteFriendContact")[0]["data"]["uid"], Value(102));
    EXPECT_EQ(Toast::toastsOn(*screen->view()).size(), 1u) << "err 100 counts as success";
    EXPECT_EQ(http->count("/v2/getContactList"), 1u);
    EXPECT_EQ(user->contacts().allFriendUIDArray, Value::array({101, 102})) << "the server still listed it";
}

TEST_F(ChatTab, TheOfflineBannerComesAndGoesWithTheNetwork) {
    open();
    EXPECT_FALSE(screen->tip);
    const double tableY = screen->chatList->frame().y();
    user->connection().networkStatus = 0;
    driver->advance(2.0);
    ASSERT_TRUE(screen->tip);
    EXPECT_EQ(screen->tip->superview(), screen->view().get());
    driver->advance(0.5);
    EXPECT_EQ(screen->tip->frame().y(), 64 + 44);
    EXPECT_EQ(screen->chatList->frame().y(), tableY + 44);
    EXPECT_TRUE(driver->exists(std::string("'") + ChatMainViewController::kOfflineText + "'"));

    user->connection().networkStatus = 2;
    driver->advance(2.0);
    driver->settle();
    EXPECT_FALSE(screen->tip->superview());
    EXPECT_EQ(screen->chatList->frame().y(), tableY);
}

TEST_F(ChatTab, TheGroupPageListsOpensAndKeepsTheGroupFile) {
    user->paths().groupInfoDicPath = user->paths().dbDir + "/GroupInfo.plist";
    user->unread().uRdCnt = Value::object({{"900", 3}});
    user->unread().unreadCount = 3;
    auto& screens = recordScreens();
    open();
    auto page = std::make_shared<ChatGroupViewController>();
    nav->pushViewController(page, false);
    driver->settle();
    ASSERT_EQ(page->groupList.size(), 1u);
    EXPECT_TRUE(driver->exists("'三年级一班'"));
    EXPECT_EQ(user->contacts().groupInfoDic["900"]["icon"].describe(), "") << "null kept as the empty text";
    EXPECT_TRUE(foundation::FileManager::exists(user->paths().groupInfoDicPath));
    ASSERT_TRUE(driver->tap("ContactsTableViewCell/Label'三年级一班'"));
    driver->settle();
    EXPECT_EQ(user->unread().unreadCount, 0u);
    EXPECT_EQ(screens.last(), "conversation(900, 1, 三年级一班)");

    // No group and no network: the empty view at once.
    groups = Value::array({});
    user->connection().networkStatus = 0;
    ASSERT_TRUE(user->db->run("DELETE FROM GroupList"));
    auto empty = std::make_shared<ChatGroupViewController>();
    nav->pushViewController(empty, false);
    driver->settle();
    EXPECT_TRUE(driver->exists(std::string("'") + ChatGroupViewController::kEmptyText + "'"));
}

} // namespace

namespace {
TEST_F(ChatTab, TheAddButtonsMenuOpensTheAddFriendScreen) {
    auto& screens = recordScreens();
    open();
    auto button =
        std::dynamic_pointer_cast<ui::Button>(screen->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver->tap(button));
    ASSERT_TRUE(driver->tap("'添加朋友'"));
    driver->settle();
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"addFriend()"});
}
} // namespace
