/*
 * Checks the person card opened by uid against queued answers for the user lookup: which action
 * buttons appear and how they are placed and coloured, the record it shows, the unknown-user
 * alert, offline opening, and the add-friend, delete, send-message and posts actions. Friendship
 * comes from user->contacts().allFriendUIDArray, so tests set it before opening. The table-driven
 * tests pop back to the root after each case, so every card starts from a new push.
 */
#include "contacts/PersonDetailViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarItem.h"
#include "tests/app/contacts/person_fixture.h"

using school::PersonDetailViewController;

namespace person_test {
namespace {

// The fill of a primary button and the title colour of a secondary one; white plays the other role
// in each.
const ui::Color kBlue = ui::Color::rgb(30, 170, 241);

class PersonCardTest : public PeopleTest {
protected:
    std::shared_ptr<PersonDetailViewController> open(const std::string& uid) {
        auto card = PersonDetailViewController::initWithUID(uid);
        push(card);
        return card;
    }
    // Titles are listed in the order the buttons are laid out.
    std::vector<std::string> titles(const PersonDetailViewController& card) {
        std::vector<std::string> out;
        for (const auto& b : card.buttons())
            out.push_back(b->currentTitle());
        return out;
    }
};

TEST_F(PersonCardTest, ButtonsFollowTheRelationAndFriendship) {
    struct Case {
        const char* name;
        std::string uid;
        std::int64_t relation;
        std::vector<std::string> titles;
        std::vector<bool> blue;
        double firstY; // table bottom 257 + gap
        bool more;
    };
    // Friend ids may be stored as numbers or as text: 3003 and "3004" both count as friends.
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(3003), Value("3004")});
    // A stranger's single button sits at 267 and every other layout starts at 277, with each
    // following button 60 lower, so "bound" puts its third button at 277 + 120 = 397. An unknown
    // relation, 7, shows no buttons. 1001 is treated as the own id.
    const std::vector<Case> cases = {
        {"stranger", "2001", 0, {"加好友"}, {true}, 267, false},
        {"shares a class", "2001", 1, {"加好友", "个人动态"}, {true, false}, 277, false},
        {"bound", "2001", 2, {"加好友", "发消息", "个人动态"}, {true, true, false}, 277, false},
        {"friend by number", "3003", 0, {"发消息", "个人动态"}, {true, false}, 277, true},
        {"friend by text", "3004", 2, {"发消息", "个人动态"}, {true, false}, 277, true},
        {"own id", "1001", 0, {"发消息", "个人动态"}, {true, false}, 277, true},
        {"unknown relation", "2001", 7, {}, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The uid goes into both the answer and the request as a number converted from the card's
        // text uid.
        answer("/GetWantUser", personAnswer(foundation::integerValueOfText(c.uid), c.relation));
        auto card = open(c.uid);
        EXPECT_EQ(http->bodies("/v2/GetWantUser").back(),
                  Value::object({{"data", Value::object({{"uid", foundation::integerValueOfText(c.uid)}})},
                                 {"ssid", "SSID-1"}}));
        ASSERT_EQ(titles(*card), c.titles);
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            const auto& b = card->buttons()[i];
            EXPECT_EQ(b->frame(), (ui::Rect{10, c.firstY + 60.0 * i, 300, 45}));
            EXPECT_EQ(b->backgroundColor(), c.blue[i] ? kBlue : ui::Color::white());
            EXPECT_EQ(b->currentTitleColor(), c.blue[i] ? ui::Color::white() : kBlue);
        }
        // The more button exists exactly when the card counts the person as a friend.
        EXPECT_EQ(card->moreButton() != nullptr, c.more);
        EXPECT_EQ(card->isFriend(), c.more);
        stack->popToRootViewController(false);
        driver->settle();
    }
}

TEST_F(PersonCardTest, ShowsTheRecordWithGenderIconAndIdentity) {
    struct Case {
        Value xbm;
        std::int64_t utype;
        std::string icon;
        std::string identity;
    };
    // xbm may be a number or text: 1 and "2" give the two gender icons, while 3 and a missing
    // value give none. utype 2, 5 and 4 pick the identity text, and 8 picks none.
    const std::vector<Case> cases = {{Value(1), 2, "ic_personal_information_man.png", "教师"},
                                     {Value("2"), 5, "ic_personal_information_women.png", "家长"},
                                     {Value(3), 4, "", "学生"},
                                     {Value(), 8, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        answer("/GetWantUser", personAnswer(2001, 0, c.utype, c.xbm));
        auto card = open("2001");
        EXPECT_TRUE(driver->exists("'李雷'"));
        EXPECT_TRUE(driver->exists("'李老师'"));
        if (!c.identity.empty()) {
            EXPECT_TRUE(driver->exists("'" + c.identity + "'"));
        }
        std::string gender;
        // The gender icon is found by its fixed frame, 15 points square at 77, 55.
        for (const auto& v : driver->findAll("ImageView"))
            if (v->frame() == ui::Rect{77, 55, 15, 15})
                if (auto image = std::static_pointer_cast<ui::ImageView>(v)->image()) gender = image->name();
        EXPECT_EQ(gender, c.icon);
        stack->popToRootViewController(false);
        driver->settle();
    }
}

TEST_F(PersonCardTest, AnUnknownUserAlertsAndItsButtonClosesTheCard) {
    answer("/GetWantUser", Value::object({{"err", 2}}));
    auto card = open("2001");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "该用户不存在");
    EXPECT_TRUE(card->buttons().empty());
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->settle();
    // The alert's button pops the card, leaving only the root on the stack.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(PersonCardTest, ARecordWithoutItsIdStillShowsTheCard) {
    // The card never reads "data"."uid": a record without it is shown in full.
    auto record = personAnswer(2001, 1);
    record.entry("data").erase("uid");
    answer("/GetWantUser", record);
    auto card = open("2001");
    EXPECT_EQ(titles(*card), (std::vector<std::string>{"加好友", "个人动态"}));
    EXPECT_TRUE(driver->exists("'李老师'"));
}

TEST_F(PersonCardTest, OfflineTheCardStaysEmptyWithoutMoreButtonEvenForAFriend) {
    // A friend offline: the card marks that the more button should show but creates none, sends no
    // request and shows neither buttons nor record.
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(2001)});
    user->connection().networkStatus = 0;
    auto card = open("2001");
    EXPECT_TRUE(card->moreBtnShow());
    EXPECT_EQ(card->moreButton(), nullptr);
    EXPECT_EQ(http->requests().size(), 0u);
    EXPECT_TRUE(card->buttons().empty());
    EXPECT_FALSE(card->record());
}

TEST_F(PersonCardTest, AddFriendSendsOnceAndEachAnswerIsShown) {
    struct Case {
        const char* name;
        std::optional<int> err; // nothing: a transport failure
        std::vector<std::string> toasts;
        bool poppedToRoot;
        bool tappableAgain;
    };
    const std::vector<Case> cases = {
        // The card slides away after a sent request and takes no further tap.
        {"sent", 0, {"成功发送好友申请"}, true, false},
        {"no such user", 2, {"未找到相关用户"}, false, true},
        {"already friends", 8, {"好友关系已存在"}, false, true},
        {"transport failure", std::nullopt, {}, false, true},
        {"another answer", 99, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer("/GetWantUser", personAnswer(2001, 0));
        // A case without err fails in transport instead of answering.
        if (c.err)
            answer("/sendFriendRequest", Value::object({{"err", *c.err}}));
        else
            failInTransport("/sendFriendRequest");
        auto card = open("2001");
        http->clearRequests();
        ASSERT_EQ(titles(*card), std::vector<std::string>{"加好友"});
        // The second tap comes before the answer.
        http->hold("/v2/sendFriendRequest");
        ASSERT_TRUE(driver->tap(card->buttons()[0]));
        driver->tap(card->buttons()[0]);
        EXPECT_EQ(http->count("/v2/sendFriendRequest"), 1u);
        http->release();
        // Moving the clock 0.1 seconds lets the answer arrive without finishing the slide back to
        // the root.
        driver->advance(0.1);
        if (c.poppedToRoot) {
            // A third tap lands while the card slides away.
            driver->tap(card->buttons()[0]);
            EXPECT_EQ(http->count("/v2/sendFriendRequest"), 1u);
        }
        EXPECT_EQ(http->bodies("/v2/sendFriendRequest")[0],
                  Value::object({{"ssid", "SSID-1"}, {"data", Value::object({{"uid", 2001}})}}));
        driver->settle();
        EXPECT_EQ(windowToasts(), c.toasts);
        EXPECT_EQ(stack->viewControllers().size() == 1, c.poppedToRoot);
        // Every outcome but a sent request leaves the button tappable again.
        EXPECT_EQ(card->isNext(), c.tappableAgain);
        // Moving the clock on and popping to the root clear the way for the next case.
        driver->advance(3);
        stack->popToRootViewController(false);
        driver->settle();
    }
}

TEST_F(PersonCardTest, DeletingAFriendAsksThenRemovesAndRefreshes) {
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(2001), Value(2002)});
    answer("/GetWantUser", personAnswer(2001, 0));
    answer("/deleteFriendContact", Value::object({{"err", 0}}));
    auto card = open("2001");
    ASSERT_TRUE(card->moreButton());
    ASSERT_TRUE(driver->tap(card->moreButton()));
    auto menu = ui::PopupMenu::shownIn(*window);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(driver->tap("'删除好友'"));
    driver->settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "删除好友");
    EXPECT_EQ(alert()->message(), "把好友删除,将同时删除与该好友的聊天记录,同时会将我从对方的通讯录删除");
    // The confirmation alert is recognised by tag 100.
    EXPECT_EQ(alert()->tag(), 100);

    // Cancel sends nothing; offline "确定" sends nothing either and says so.
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    // Cancelling does not bring the alert back, so it is raised again directly before the offline
    // confirm.
    card->deleteFriend();
    user->connection().networkStatus = 0;
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->settle();
    EXPECT_EQ(http->count("/v2/deleteFriendContact"), 0u);
    EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{"本次操作失败，请重试"});

    // Back online, status 2, the confirm sends the deletion.
    user->connection().networkStatus = 2;
    card->deleteFriend();
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->settle();
    // The id goes as the text the card was given.
    EXPECT_EQ(http->bodies("/v2/deleteFriendContact")[0],
              Value::object({{"ssid", "SSID-1"}, {"data", Value::object({{"uid", "2001"}})}}));
    // Only the deleted id leaves the friend list; 2002 stays.
    EXPECT_EQ(user->contacts().allFriendUIDArray, Value(foundation::Array{Value(2002)}));
    EXPECT_EQ(friendListRefreshes, 1);
    EXPECT_EQ(windowToasts(), std::vector<std::string>{"删除成功"});
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(PersonCardTest, DeletionFailingInTransportSaysSoAndKeepsTheFriend) {
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(2001)});
    answer("/GetWantUser", personAnswer(2001, 0));
    failInTransport("/deleteFriendContact");
    auto card = open("2001");
    card->deleteFriend();
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->settle();
    // A transport failure reports the same message as the offline case and leaves the friend, the
    // friend list and the card in place.
    EXPECT_EQ(toasts(*card->view()), std::vector<std::string>{"本次操作失败，请重试"});
    EXPECT_EQ(user->contacts().allFriendUIDArray, Value(foundation::Array{Value(2001)}));
    EXPECT_EQ(friendListRefreshes, 0);
    EXPECT_EQ(stack->topViewController(), card);
}

TEST_F(PersonCardTest, SendMessageLowersTheUnreadTotalAndTheBadgeFollows) {
    struct Case {
        std::uint64_t total;
        std::int64_t own;
        std::optional<std::string> badge;
        std::uint64_t left;
    };
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(2001)});
    answer("/GetWantUser", personAnswer(2001, 0));
    auto& screens = recordScreens();
    // The own count is subtracted from the total: 120 − 30 leaves 90 and badge "90"; 150 − 30
    // leaves 120, shown as "99+"; 30 − 30 leaves 0 and no badge; 10 − 30 stops at 0 instead of
    // going below.
    for (const auto& c : std::vector<Case>{{120, 30, "90", 90},
                                           {150, 30, "99+", 120},
                                           {30, 30, std::nullopt, 0},
                                           {10, 30, std::nullopt, 0}}) {
        SCOPED_TRACE(c.total);
        user->unread().unreadCount = c.total;
        user->unread().uRdCnt = Value::object({{"2001", std::to_string(c.own)}});
        // The badge is preset to "x", so the expected value proves it was rewritten, or removed
        // when nothing is left unread.
        stack->tabBarItem()->setBadgeValue("x");
        auto card = open("2001");
        ASSERT_TRUE(driver->tap("'发消息'"));
        driver->settle();
        EXPECT_EQ(user->unread().unreadCount, c.left);
        EXPECT_EQ(user->unread().uRdCnt["2001"], Value("0"));
        EXPECT_EQ(stack->tabBarItem()->badgeValue(), c.badge);
        // The conversation with the person, titled with the full name, on the card's stack.
        ASSERT_EQ(screens.last(), "conversation(2001, 0, 李老师)");
        EXPECT_EQ(screens.openings().back().nav.lock(), stack);
        screens.clear();
        stack->popToRootViewController(false);
        driver->settle();
    }
}

TEST_F(PersonCardTest, FromAConversationSendMessageGoesBack) {
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(2001)});
    user->unread().unreadCount = 5;
    answer("/GetWantUser", personAnswer(2001, 0));
    auto below = std::make_shared<ui::ViewController>();
    push(below);
    auto card = PersonDetailViewController::initWithUID("2001");
    // With needBack set, "发消息" pops back to the screen below instead of opening a conversation,
    // and the unread total stays 5.
    card->setNeedBack(true);
    push(card);
    ASSERT_TRUE(driver->tap("'发消息'"));
    driver->settle();
    EXPECT_EQ(stack->topViewController(), below);
    EXPECT_EQ(user->unread().unreadCount, 5u);
}

TEST_F(PersonCardTest, PersonalPostsOpenWithTheRecordsTypeAndNickname) {
    answer("/GetWantUser", personAnswer(2001, 1, 4));
    auto& screens = recordScreens();
    open("2001");
    ASSERT_TRUE(driver->tap("'个人动态'"));
    driver->settle();
    // The posts screen gets the uid, the record's utype, 4, and the nickname 李雷 instead of the
    // full name.
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"personPosts(2001, 4, 李雷)"});
    EXPECT_TRUE(screens.postsHeadImage());
}

} // namespace
} // namespace person_test
