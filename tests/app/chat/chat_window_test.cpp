// The conversation window: its history from the Msg table, the messages that arrive while it
// is open, what leaving it does to the unread counts and the chat badge, the tool panel, the
// right button's menu, deleting the history and a group's member list.

#include "chat_window_fixture.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace chat_window_test {
namespace {

using school::ChatWindowViewController;

// Tests of the conversation window on ChatWindowFixture: they seed the Msg and UID tables with
// store, open the window for a number and a kind, then read back rows, cell frames, cells, the
// second tab's badge and table rows. Time, taps, drags and alert buttons go through driver, so a
// step only shows its effect after an advance or settle. The helpers here only read or seed and
// keep no state of their own. Tests that run several cases clear Msg themselves before they store
// again.
class ChatWindow : public ChatWindowFixture {
protected:
    void store(std::int64_t msgid, std::int64_t uid, std::int64_t destId, int destType,
               const std::string& content, const std::string& sendTime, const std::string& isSuccess = "1",
               int msgType = 0, const std::string& showTime = "") {
        // The conversation key: the group number for a group, otherwise the party who is not me.
        // For example, store(11, 2001, me, 0) and store(12, me, 2001, 0) both give 2001, and
        // store(31, 2001, 501, 1) gives 501.
        const std::int64_t with = destType == 1 ? destId : (uid == home_test::kMe ? destId : uid);
        // The hash column gets a null Value; the window reads it back as an empty string (see the
        // first row's "hash" below). The sender name depends only on whether uid is kMe.
        exec("INSERT INTO Msg "
             "(msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,sendTime,hash,with) "
             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
             {Value(msgid), Value(uid), Value(uid == home_test::kMe ? "王丽" : "张老师"), Value(content),
              Value(msgType), Value(destId), Value(destType), Value(showTime), Value(isSuccess),
              Value(sendTime), Value(), Value(with)});
        // Registers the conversation under its key and kind; a later store for the same key
        // replaces that row instead of adding one.
        exec("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)", {Value(with), Value(destType)});
    }
    // Reads content through cellFrame, so it covers every row, including rows never on screen. It
    // returns the text as the window prepared it, with emoticon keys already converted.
    std::vector<std::string> contents(ChatWindowViewController& chat) {
        std::vector<std::string> out;
        for (std::size_t row = 0; row < chat.rowCount(); ++row)
            out.push_back(chat.cellFrame(row)->chartMessage()->content);
        return out;
    }
    // The second tab's badge text; nullopt when that tab shows no badge.
    std::optional<std::string> chatBadge() { return tabs->viewControllers()[1]->tabBarItem()->badgeValue(); }
    // What a row's layout comes to: its kind, state and texts, and every measure.
    static std::string layoutOf(const school::ChartCellFrame& f) {
        // The trailing space keeps consecutive numbers apart once the pieces are joined.
        const auto rect = [](const graphics::Rect& r) {
            return foundation::format("(%g %g %g %g) ", r.x(), r.y(), r.width(), r.height());
        };
        const auto& m = *f.chartMessage();
        return foundation::format("%@ %@ %d %@|%@|%@ ", f.chartCellMsgType, f.isSuccess, m.messageType,
                                  m.content, m.showTime, m.icon) +
               foundation::format("%g %g %g %g %g ", f.lastTime.width, f.lastTime.height,
                                  f.contentSize().width, f.contentSize().height, f.cellHeight) +
               rect(f.iconRect) + rect(f.chartViewRect);
    }
    // Scrolls up a finger's drag at a time until the table rests at its top.
    void scrollToTheTop(ChatWindowViewController& chat) {
        const auto& table = chat.tableView();
        for (int i = 0; i < 200 && table->contentOffset().y > table->minContentOffset().y; ++i) {
            driver->scroll(table, -300);
            // Waiting out the settle time lets each drag's motion stop before the offset is
            // checked again.
            driver->advance(ui::ScrollView::kSettleDuration);
        }
    }
};

// Only rows keyed 2001 with kind 0 show. Row 21 belongs to another person and rows 31 and 32 to
// group 501, so none of them appear. Row -5 lands between 12 and 13 by its sendTime, not by its
// msgid.
TEST_F(ChatWindow, ShowsItsOwnConversationOldestFirst) {
    const std::int64_t me = home_test::kMe;
    store(11, 2001, me, 0, "早上好", "2016-05-01 07:00:00");
    store(12, me, 2001, 0, "你好[微笑]", "2016-05-01 07:01:00");
    store(-5, me, 2001, 0, "没发出去", "2016-05-01 07:02:00", "2");
    store(13, 2001, me, 0, "同一秒", "2016-05-01 07:03:00");
    store(14, me, 2001, 0, "同一秒的回答", "2016-05-01 07:03:00");
    store(21, 2002, me, 0, "别的会话", "2016-05-01 07:00:30");
    store(31, 2001, 501, 1, "群里的", "2016-05-01 07:00:40");
    store(32, me, 501, 1, "我在群里", "2016-05-01 07:00:50");
    // Head pictures are looked up by the peer's number as text; the received row shows this key.
    user->contacts().chatPersonIconDic.set("2001", Value("icon-2001"));

    auto chat = open("2001");
    EXPECT_EQ(contents(*chat),
              (std::vector<std::string>{"早上好", "你好\U0001F60A", "没发出去", "同一秒", "同一秒的回答"}));
    const Value& first = chat->cellFrame(0)->chartMessage()->dict();
    // Received rows have type 0 and own rows type 1.
    EXPECT_EQ(first["type"], Value(0));
    EXPECT_EQ(first["icon"], Value("icon-2001"));
    EXPECT_EQ(first["hash"], Value(""));
    EXPECT_EQ(chat->cellFrame(1)->chartMessage()->dict()["type"], Value(1));
    EXPECT_FALSE(chat->cellFrame(1)->chartMessage()->dict().contains("icon"))
        << "no key for the own head picture";
    // An isSuccess of "2" is what makes the repeat button show.
    EXPECT_EQ(chat->cellFrame(2)->isSuccess, "2");
    auto failed = cellAt(*chat, 2);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->repeatBtn->isHidden()) << "an own message never acknowledged can be sent again";
    EXPECT_TRUE(cellAt(*chat, 0)->xmLabel->isHidden()) << "no names with a person";
    leave();

    // The second argument is the kind as text: "1" opens a group, where received rows show the
    // sender's name.
    auto group = open("501", "1");
    EXPECT_EQ(contents(*group), (std::vector<std::string>{"群里的", "我在群里"}));
    auto other = cellAt(*group, 0);
    EXPECT_FALSE(other->xmLabel->isHidden());
    EXPECT_EQ(other->xmLabel->text(), "张老师");
    leave();

    // A kind other than 0 or 1, with nothing stored for the number, still opens, just empty.
    EXPECT_EQ(open("2003", "7")->rowCount(), 0u) << "no rows for an unknown kind";
}

// A history many screens long: each row is laid out when it first shows, and a row laid out
// late, on the way up, is laid out as the newest ones were at the opening.
TEST_F(ChatWindow, ALongHistoryLaysOutEachRowWhenItComesIntoView) {
    const std::int64_t me = home_test::kMe;
    // Six kinds of rows over and over: a received text under a time label, an own text with an
    // emoticon key, a received picture, an own voice message under a time label, an own text
    // never acknowledged, a received voice message. Their heights with the fixed metrics, with
    // a person and in a group (room for the sender's name).
    const struct {
        // The six kinds repeat block after block, so row r always has kind r % 6.
        bool own;
        int msgType;
        const char* content;
        const char* showTime;
        const char* isSuccess;
        double personHeight, groupHeight; // 0: not checked here
    } kinds[] = {
        {false, 0, "早上好，今天的作业发在群里了", "05-01 07:00", "1", 0, 0},
        {true, 0, "好的[微笑]", "", "1", 54, 54},
        {false, 1, "chat/photo.jpg", "", "1", 95, 105},
        {true, 2, "voice.amr", "05-01 07:30", "1", 91, 91},
        {true, 0, "没发出去", "", "2", 54, 54},
        {false, 2, "voice-2.amr", "", "1", 57, 65},
    };
    // 30 blocks of 6 kinds give 180 rows.
    constexpr int kBlocks = 30;
    const std::size_t kindCount = std::size(kinds);
    user->contacts().chatPersonIconDic.set("2001", Value("icon-2001"));
    // Runs once as a person conversation and once as group 501; Msg is emptied at the start of
    // each pass.
    for (const char* type : {"0", "1"}) {
        SCOPED_TRACE(std::string("destType ") + type);
        const bool group = std::string(type) == "1";
        exec("DELETE FROM Msg", {});
        std::int64_t msgid = 0;
        for (int block = 0; block < kBlocks; ++block)
            for (const auto& k : kinds) {
                ++msgid;
                // In a person conversation, own rows go to 2001 and received rows to me. Either
                // way store keys them 2001, so every row belongs to the opened conversation.
                const std::int64_t dest = group ? 501 : k.own ? 2001 : me;
                // Times rise with msgid, so the order equals msgid order. For example, msgid 59
                // gives 06:59, 60 gives 07:00 and 180 gives 09:00.
                store(msgid, k.own ? me : 2001, dest, group ? 1 : 0, k.content,
                      foundation::format("2016-05-01 %02d:%02d:00", 6 + msgid / 60, msgid % 60), k.isSuccess,
                      k.msgType, k.showTime);
            }
        auto chat = open(group ? "501" : "2001", type);
        const auto& table = chat->tableView();
        const std::size_t rows = chat->rowCount();
        ASSERT_EQ(rows, kBlocks * kindCount);
        // The last row already has a cell straight after opening.
        ASSERT_TRUE(cellAt(*chat, int(rows) - 1)) << "it opens at the newest message, not sliding there";
        EXPECT_EQ(table->contentOffset().y, table->maxContentOffset().y);
        // The rows in the middle have not shown yet.
        const std::size_t middle = rows / 2;
        EXPECT_FALSE(chat->isLaidOut(middle)) << "a row waits until it shows";
        std::vector<std::string> newest;
        // Taken before any scrolling, these are the layouts of the rows shown at the opening.
        for (std::size_t k = 0; k < kindCount; ++k)
            newest.push_back(layoutOf(*chat->cellFrame(rows - kindCount + k)));

        scrollToTheTop(*chat);
        EXPECT_EQ(table->contentOffset().y, table->minContentOffset().y);
        auto first = cellAt(*chat, 0);
        ASSERT_TRUE(first) << "the top is the first message";
        EXPECT_EQ(first->frame().y(), 0);
        // Rows 90 to 95 are first laid out during the scroll up, and each must equal the opening
        // layout of its kind.
        for (std::size_t k = 0; k < kindCount; ++k) {
            EXPECT_EQ(layoutOf(*chat->cellFrame(middle + k)), newest[k]) << "kind " << k;
            // A height of 0 in the table means that kind's height is not checked.
            const double height = group ? kinds[k].groupHeight : kinds[k].personHeight;
            if (height > 0) {
                EXPECT_EQ(chat->cellFrame(k)->cellHeight, height) << "kind " << k;
            }
        }
        EXPECT_EQ(chat->cellFrame(1)->chartMessage()->content, "好的\U0001F60A");
        // Kind 0 carries a showTime, so its time label takes height.
        EXPECT_GT(chat->cellFrame(0)->lastTime.height, 0);
        EXPECT_FALSE(cellAt(*chat, 4)->repeatBtn->isHidden()) << "the failed one can be sent again";
        // Each row stands as high as its frame says, and the content is as high as them all.
        double total = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            const double height = chat->cellFrame(row)->cellHeight;
            EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(int(row), 0)).height(), height)
                << row;
            total += height;
        }
        EXPECT_EQ(table->contentSize().height, total);

        // The resend and the arrival run only in the person pass.
        if (!group) {
            // The failed message up there is sent again: it moves to the end, with its hash.
            ASSERT_TRUE(driver->tap(cellAt(*chat, 4)->repeatBtn));
            ASSERT_TRUE(driver->pressAlertButton("重新发送"));
            const auto sent = chatWrites();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].payload["content"], Value("没发出去"));
            EXPECT_EQ(chat->rowCount(), rows);
            EXPECT_EQ(chat->cellFrame(rows - 1)->chartMessage()->content, "没发出去");
            EXPECT_EQ(chat->cellFrame(rows - 1)->isSuccess, "0");
            // A message that arrives goes to the end too, and the window shows it.
            answer(201, Value(-1),
                   Value::object({{"destType", 0},
                                  {"list", foundation::Array{home_test::unreadItem(
                                               9001, 2001, me, "2016-05-01 09:00:00")}}}));
            driver->advance(ui::ScrollView::kSettleDuration);
            ASSERT_EQ(chat->rowCount(), rows + 1);
            EXPECT_EQ(chat->cellFrame(rows)->chartMessage()->content, "秘密-9001");
            EXPECT_TRUE(cellAt(*chat, int(rows)));
        }
        leave();
    }
}

// The acknowledgement of a message whose row came back with a reload and was never shown
// since still finds it.
TEST_F(ChatWindow, AnAcknowledgementFindsARowThatWasNeverLaidOut) {
    auto chat = open("2001");
    // Sends one text; until it is acknowledged its stored state stays "2".
    sendText("等回音");
    const auto sent = chatWrites();
    ASSERT_EQ(sent.size(), 1u);
    // Screens of messages before it and after it.
    for (int i = 0; i < 30; ++i) {
        store(100 + i, 2001, home_test::kMe, 0, "早", foundation::format("2016-05-01 07:59:%02d", i));
        store(200 + i, 2001, home_test::kMe, 0, "晚", foundation::format("2016-05-01 08:01:%02d", i));
    }
    // Covered and shown again: the history comes back from the table, the message still "2".
    chatStack()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver->settle();
    chatStack()->popViewController(false);
    driver->settle();
    ASSERT_EQ(chat->rowCount(), 61u);
    // The window sits at the bottom, so row 30 has no layout yet.
    ASSERT_FALSE(chat->isLaidOut(30));

    // The acknowledgement is matched by the hash that was sent. It reaches the frame of row 30
    // even though that row was never laid out, and it gives the stored row msgid 9401.
    acknowledge(sent[0].payload["hash"].text(), 9401);
    EXPECT_EQ(chat->cellFrame(30)->isSuccess, "1");
    EXPECT_EQ(chat->cellFrame(30)->chartMessage()->content, "等回音");
    EXPECT_EQ(rowsWith(2001)[0]["msgid"], Value(9401));
}

TEST_F(ChatWindow, ShowsArrivalsOfItsConversationAndLeavingReadsOnlyIt) {
    auto chat = open("2001");
    // While offline, each arrival posts "reconnectSocket", and the observer counts these posts.
    user->connection().isOnline = false;
    std::vector<std::string> reconnects;
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, "reconnectSocket",
        [&](const foundation::Notification& n) { reconnects.push_back(n.name); });
    // The server hands the pull two messages: one of this conversation, one of another.
    answer(201, Value(-1),
           Value::object({{"destType", 0},
                          {"list", foundation::Array{home_test::unreadItem(501, 2001, home_test::kMe),
                                                     home_test::unreadItem(502, 2002, home_test::kMe),
                                                     home_test::unreadItem(503, 2002, home_test::kMe)}}}));
    driver->settle();
    // Only item 501 belongs to 2001. The two 2002 items stay out of the window and raise 2002's
    // count to 2.
    EXPECT_EQ(contents(*chat), std::vector<std::string>{"秘密-501"});
    EXPECT_EQ(chat->cellFrame(0)->chartMessage()->showTime, "05-01 08:00");
    EXPECT_EQ(chat->cellFrame(0)->isSuccess, "1");
    // The open conversation's count is held as the text "0", while the others' counts are
    // integers.
    EXPECT_EQ(user->unread().uRdCnt["2001"], Value("0"));
    EXPECT_EQ(user->unread().uRdCnt["2002"], Value(2));
    EXPECT_EQ(reconnects.size(), 3u) << "offline: every arrival asks for a reconnect, shown here or not";
    EXPECT_EQ(rowsWith(2001).size(), 1u) << "stored by the pull, not again by the window";
    EXPECT_FALSE(anyLogContains("秘密")) << "texts stay out of the log";

    // A broken count elsewhere never takes the total below zero.
    user->unread().uRdCnt.set("2009", Value(-4));
    leave();
    EXPECT_EQ(user->unread().unreadCount, 2u);
    EXPECT_EQ(chatBadge(), std::optional<std::string>("2")) << "another conversation is still unread";

    // Opening and leaving 2002 clears its count, the badge and UnreadMsg's account.
    open("2002");
    leave();
    EXPECT_EQ(user->unread().unreadCount, 0u);
    EXPECT_EQ(chatBadge(), std::nullopt);
    EXPECT_EQ(rows("SELECT account FROM UnreadMsg WHERE uid=?", {Value(2002)})[0]["account"], Value(0));
}

TEST_F(ChatWindow, TheToolPanelOpensOnceAndClosesWithTheTableDragged) {
    auto chat = open("2001");
    const double tableHeight = chat->tableView()->frame().height();
    // A second tap on the add button leaves the panel open: tag 1, with two buttons.
    ASSERT_TRUE(driver->tap(bar()->addBtn));
    ASSERT_TRUE(driver->tap(bar()->addBtn));
    EXPECT_EQ(chat->chatToolView()->tag(), 1);
    EXPECT_EQ(chat->chatToolView()->subviews().size(), 2u) << "one camera and one album button";
    // The panel is 160 high. The table shrinks by that much, and the bar's background, 50 high,
    // sits on top of the panel.
    EXPECT_EQ(chat->tableView()->frame().height(), tableHeight - 160);
    const double screenHeight = ui::Screen::main().size().height;
    EXPECT_EQ(bar()->mBackView->frame().y(), screenHeight - 160 - 50);

    // Dragging the table down by 80 closes the panel within 0.3 s. It leaves the view tree and
    // restores both heights.
    ASSERT_TRUE(driver->pan(chat->tableView(), {0, 80}));
    driver->advance(0.3);
    EXPECT_EQ(chat->chatToolView()->tag(), 0);
    EXPECT_EQ(chat->chatToolView()->superview(), nullptr);
    EXPECT_EQ(chat->tableView()->frame().height(), tableHeight);
    EXPECT_EQ(bar()->mBackView->frame().y(), screenHeight - 50);
}

TEST_F(ChatWindow, ThePanelOpenedWhileTypingKeepsTheInputBarAboveIt) {
    auto chat = open("2001");
    const double tableHeight = chat->tableView()->frame().height();
    ASSERT_TRUE(driver->tap(bar()->mTextView));
    driver->advance(0.3);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // The add button takes the keyboard down and opens the panel in one tap.
    ASSERT_TRUE(driver->tap(bar()->addBtn));
    driver->advance(0.5);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    ASSERT_EQ(chat->chatToolView()->tag(), 1);
    const double screenHeight = ui::Screen::main().size().height;
    EXPECT_EQ(bar()->mBackView->frame().y(), screenHeight - 160 - 50) << "above the panel, not under it";
    // The add button must stay reachable above the panel.
    EXPECT_TRUE(driver->isTappable(bar()->addBtn));
    EXPECT_EQ(chat->tableView()->frame().height(), tableHeight - 160);
}

TEST_F(ChatWindow, TheMenuOpensThePersonCardOrTheGroupScreen) {
    // Records every screen the window asks for, along with the navigation stack it opens on.
    auto& screens = recordScreens();
    auto chat = open("2001");
    ASSERT_TRUE(driver->tap(chat->nextButton()));
    auto menu = ui::PopupMenu::shownIn(*window);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items().size(), 2u);
    EXPECT_EQ(menu->items()[0].title, "查看好友信息");
    EXPECT_EQ(menu->items()[1].title, "删除聊天记录");
    ASSERT_TRUE(driver->tap("Button'查看好友信息'"));
    driver->advance(0.4);
    // The peer's card, whose send button leads back here.
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"conversationPeerCard(2001)"});
    // The peer card opens on the chat's own stack, and the window is not left through the back
    // path.
    EXPECT_EQ(screens.openings().back().nav.lock(), chatStack());
    EXPECT_FALSE(chat->isGoback());
    EXPECT_FALSE(ui::PopupMenu::shownIn(*window));
    leave();

    auto group = open("501", "1");
    ASSERT_TRUE(driver->tap(group->nextButton()));
    // A group's menu opens the member screen instead of a person's card.
    ASSERT_TRUE(driver->tap("Button'查看群信息'"));
    driver->advance(0.4);
    EXPECT_EQ(screens.last(), "groupMembers(501)");
}

TEST_F(ChatWindow, DeletingTheHistoryTakesTheConversationsRowsOnlyWhenConfirmed) {
    const std::int64_t me = home_test::kMe;
    const struct {
        const char* dest;
        const char* type;
        const char* message;
        int button;
        bool deleted;
    } cases[] = {
        {"2001", "0", "确定要删除与该好友的所有聊天记录吗？", 0, false},
        {"2001", "0", "确定要删除与该好友的所有聊天记录吗？", 1, true},
        {"501", "1", "确定要删除群的聊天记录吗？", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dest) + " button " + std::to_string(c.button));
        exec("DELETE FROM Msg", {});
        store(1, 2001, me, 0, "他说", "2016-05-01 07:00:00");
        store(2, me, 2001, 0, "我说", "2016-05-01 07:01:00");
        store(3, 2001, 501, 1, "群里他说", "2016-05-01 07:02:00");
        store(4, me, 501, 1, "群里我说", "2016-05-01 07:03:00");
        store(5, 2002, me, 0, "别人", "2016-05-01 07:04:00");
        // A group with the number of a person: its rows are its own.
        store(6, 2002, 2001, 1, "同号的群", "2016-05-01 07:05:00");
        // UID holds one row per number: the conversation's own comes last.
        exec("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)",
             {Value(foundation::integerValueOfText(c.dest)), Value(std::stoi(c.type))});

        auto chat = open(c.dest, c.type);
        const std::size_t shown = chat->rowCount();
        ASSERT_TRUE(driver->tap(chat->nextButton()));
        ASSERT_TRUE(driver->tap("Button'删除聊天记录'"));
        EXPECT_EQ(alertTitle(), "删除聊天记录？");
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        // Whichever button is pressed, the menu button goes back to unselected.
        chat->nextButton()->setSelected(true);
        ASSERT_TRUE(driver->pressAlertButton(c.button));
        EXPECT_FALSE(chat->nextButton()->isSelected());

        const std::int64_t key = foundation::integerValueOfText(c.dest);
        // A deletion removes exactly the rows with this key and kind, together with the UID row,
        // and empties the window. Rows 5 and 6 survive it.
        const auto left =
            rows("SELECT * FROM Msg WHERE with=? AND destType=?", {Value(key), Value(std::stoi(c.type))});
        EXPECT_EQ(left.empty(), c.deleted);
        EXPECT_EQ(chat->rowCount() == 0, c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(chat->rowCount(), shown);
        }
        EXPECT_EQ(rows("SELECT * FROM UID WHERE uid=? AND destType=?", {Value(key), Value(std::stoi(c.type))})
                      .empty(),
                  c.deleted);
        EXPECT_EQ(rowsWith(2002).size(), 1u) << "other conversations stay";
        EXPECT_EQ(rows("SELECT * FROM Msg WHERE msgid=6").size(), 1u) << "a group of the same number stays";
        leave();
    }
}

TEST_F(ChatWindow, AGroupWindowFetchesItsMembersAndSaysWhyNot) {
    // Both dictionaries are saved under the test's data directory, so the saved file can be read
    // back below.
    user->paths().UidXmInfoDicPath = dataDir.path() + "/UidXmInfo.plist";
    user->paths().chatPersonIconPath = dataDir.path() + "/icon_uid.plist";
    const struct {
        Value answer;
        const char* alert;
    } cases[] = {
        {Value::object(
             {{"err", 0},
              {"data", Value::object({{"id", 501},
                                      {"list", foundation::Array{Value::object({{"uid", 2001},
                                                                                {"xm", "张伟"},
                                                                                {"icon", "k-2001"},
                                                                                {"userType", "2"}})}}})}}),
         ""},
        {Value::object({{"err", 1}}), "暂无权限"},
        {Value::object({{"err", "2"}}), "群不存在"},
        {Value::object({{"err", 5}}), "获取群列表失败"},
        {Value::object({{"list", 1}}), "获取群列表失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.describe());
        http->setResponder(
            [&](const net::FakeHttpTransport::Request&) { return net::FakeHttpTransport::json(c.answer); });
        auto chat = open("501", "1");
        driver->settle();
        // Each opening of a group asks for its members, sending the session's ssid and the group
        // id.
        ASSERT_FALSE(http->requests().empty());
        EXPECT_EQ(http->requests().back().body,
                  Value::object({{"ssid", "ssid-of-the-session"}, {"data", Value::object({{"id", 501}})}}));
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
        EXPECT_EQ(alert ? alert->message() : std::string(), c.alert);
        // The alert is dismissed so the next case begins without one.
        if (driver->hasAlert()) driver->pressAlertButton(0);
        leave();
    }
    // The successful case stored the member's picture key and name in memory, and wrote the name
    // to the file.
    EXPECT_EQ(user->contacts().chatPersonIconDic["2001"], Value("k-2001"));
    EXPECT_EQ(user->contacts().UidXmInfoDic["2001"], Value("张伟"));
    auto saved = foundation::PropertyList::readFile(user->paths().UidXmInfoDicPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["2001"], Value("张伟"));

    // Without a network the cached names serve: nothing is asked.
    const std::size_t asked = http->requests().size();
    // A network status of 0 makes the group window skip the request.
    user->connection().networkStatus = 0;
    open("501", "1");
    EXPECT_EQ(http->requests().size(), asked);
}

} // namespace
} // namespace chat_window_test

namespace chat_window_test {
namespace {

// The window as a person sees it: a conversation with a sent, a received, a failed and a
// sending message; then with the tool panel open; then with the right button's menu. With
// SC_SCREENS_DIR set, the screens are written there with the installed CJK font
// (scripts/screens refreshes docs/screens/ that way).
class ChatWindowScreens : public ChatWindow {};

// Without SC_SCREENS_DIR the same checks run and nothing is written. With it set, the FreeType
// font is measured so the rendered screens show the CJK text.
TEST_F(ChatWindowScreens, AConversationItsToolsAndItsMenu) {
    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (dir) {
        auto font = graphics::FontMetrics::freetype();
        ASSERT_TRUE(font);
        graphics::FontMetrics::setCurrent(font);
    }
    const std::int64_t me = home_test::kMe;
    store(11, 2001, me, 0, "明天下午三点开家长会，请准时参加。", "2016-05-01 07:50:00");
    store(12, me, 2001, 0, "好的，一定准时到[微笑]", "2016-05-01 07:51:00");
    store(-3, me, 2001, 0, "需要带什么材料吗？", "2016-05-01 07:52:00", "2");
    // Rows 0 to 2 come from the table; the text sent below becomes row 3, still waiting for its
    // acknowledgement.
    auto chat = open("2001");
    chat->setTitle("张老师");
    sendText("我可能会晚到十分钟");
    driver->dismissKeyboard();
    driver->advance(0.3);

    const auto write = [&](const char* name) {
        if (!dir) return;
        const std::string file = std::string(dir) + "/" + name;
        EXPECT_TRUE(ui::Renderer::writePng(*window, file, 2.0)) << file;
    };
    const auto texts = driver->visibleTexts();
    for (const char* text : {"张老师", "明天下午三点开家长会，请准时参加。", "好的，一定准时到\U0001F60A",
                             "需要带什么材料吗？", "我可能会晚到十分钟", "发送"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    // Row 2 failed, so its repeat button shows; row 3 is still being sent, so its indicator spins.
    EXPECT_FALSE(cellAt(*chat, 2)->repeatBtn->isHidden());
    EXPECT_TRUE(cellAt(*chat, 3)->active->isAnimating());
    write("chatwindow-320x568.png");

    // Each further step changes the screen before it is written: first the tool panel, then the
    // menu.
    ASSERT_TRUE(driver->tap(bar()->addBtn));
    EXPECT_TRUE(driver->exists("Label'相册'"));
    EXPECT_TRUE(driver->exists("Label'拍照'"));
    write("chatwindow-tools-320x568.png");

    ASSERT_TRUE(driver->tap(chat->nextButton()));
    EXPECT_TRUE(driver->exists("Button'查看好友信息'"));
    EXPECT_TRUE(driver->exists("Button'删除聊天记录'"));
    write("chatwindow-menu-320x568.png");
}

} // namespace
} // namespace chat_window_test
