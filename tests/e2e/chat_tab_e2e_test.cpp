// The chat tab against the stand-in over loopback: after a real log-in, the demo teacher's
// friends in their letter sections, her groups, a friend swiped away and gone after the
// reload, a parent's messages listed with their count, and a parent's bound students. HTTP
// runs for real through runUntil; animations wait for the manual clock.

#include "chat/ChatMainViewController.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarItem.h"
#include "tests/support/e2e_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

using ChatTabE2E = school::test::E2ETest;

// Takes the second tab's navigation stack and returns its root controller, or null if either cast
// fails.
std::shared_ptr<ChatMainViewController> chatTab(MainTabBarViewController& tabs) {
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers()[1]);
    return stack ? std::dynamic_pointer_cast<ChatMainViewController>(stack->viewControllers().front())
                 : nullptr;
}

// Rebuilt from the current user's friend list on every call, so the polls in runUntil see each
// list the server sends back; a nick is taken as describe() renders it.
std::vector<std::string> nicks() {
    std::vector<std::string> out;
    for (const Value& record : Util::getCurrentUserInfo()->contacts().allFriendListArray.items())
        out.push_back(record["nick"].describe());
    return out;
}

TEST_F(ChatTabE2E, TheTeachersFriendsShowInSectionsAndASwipedFriendLeaves) {
    logIn("13800000001", "teach001");
    auto tabs = mainTabBar();
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(1);
    driver->settle();
    auto chat = chatTab(*tabs);
    ASSERT_TRUE(chat);
    // Friends and groups both load over HTTP after the log-in, so the segment is switched only
    // once both are in.
    ASSERT_TRUE(loop.runUntil([&] { return nicks().size() >= 5; }, kWait));
    ASSERT_TRUE(loop.runUntil([&] { return !user->contacts().groupInfoDic.empty(); }, kWait));
    // The segment's handler runs on the explicitly sent ValueChanged, the same path a tap takes.
    chat->seg->setSelectedSegmentIndex(1);
    chat->seg->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    driver->settle();

    // "1班家长" under "#", "Tom" under "T", the empty nick under "#", the two equal nicks under "X".
    const auto& index = chat->contacts->indexArray();
    for (const char* letter : {"T", "X", "#"})
        EXPECT_NE(std::find(index.begin(), index.end(), letter), index.end()) << letter;
    // The nicks are kept so that the swipe below can be checked as exactly one friend fewer.
    const auto all = nicks();
    EXPECT_EQ(std::count(all.begin(), all.end(), "小明妈妈"), 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Tom"), 1);

    // Swipe "Tom", confirm: the list comes back from the server without him.
    const int section = int(std::find(index.begin(), index.end(), "T") - index.begin());
    // The row is scrolled into view first, so that the table has a cell to return for it.
    chat->contacts->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::None, false);
    driver->settle();
    auto cell =
        std::dynamic_pointer_cast<ContactsTableViewCell>(chat->contacts->cellForRowAtIndexPath({section, 0}));
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->nameLabel->text(), "Tom");
    // An 80-point pan to the left reveals the cell's delete button.
    ASSERT_TRUE(driver->pan(cell->nameLabel, {-80, 0}));
    ASSERT_TRUE(driver->tap("ContactsTableViewCell/Button'删除'"));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    // The list is replaced only when the server answers, so the check waits for one friend fewer
    // and no Tom in it.
    ASSERT_TRUE(loop.runUntil(
        [&] {
            const auto now = nicks();
            return now.size() == all.size() - 1 && std::count(now.begin(), now.end(), "Tom") == 0;
        },
        kWait));
    driver->settle();
    EXPECT_FALSE(driver->exists("ContactsTableViewCell/Label'Tom'"));
}

TEST_F(ChatTabE2E, AParentSeesTheBoundStudentsEntryAndHerStudentsNames) {
    logIn("13900000003", "parent03");
    auto tabs = mainTabBar();
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(1);
    driver->settle();
    auto chat = chatTab(*tabs);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->contacts->bindingArray(), (std::vector<std::string>{"新的朋友", "群组", "我绑定的学生"}));
    // The bound students arrive after the log-in, so the check waits for both.
    ASSERT_TRUE(loop.runUntil([&] { return user->identity().bindStuArray.size() == 2; }, kWait));
    std::vector<std::string> names;
    // Each student's name is looked up by uid in the nick dictionary, and the names are sorted
    // because their order is not fixed.
    for (const Value& s : user->identity().bindStuArray.items())
        names.push_back(user->contacts().UidNickInfoDic[s["uid"].describe()].describe());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"赵一鸣", "赵小敏"}));
}

TEST_F(ChatTabE2E, AParentsMessagesListTheConversationWithItsCountUntilSwiped) {
    logIn("13800000001", "teach001");
    auto tabs = mainTabBar();
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(1);
    driver->settle();
    auto chat = chatTab(*tabs);
    ASSERT_TRUE(chat);
    for (const char* text : {"老师好", "明天几点开会？"}) {
        standin::ChatMessage message;
        message.senderId = 10101;
        message.destId = 10001;
        message.content = text;
        message.hash = std::string("tab-e2e-") + text;
        ASSERT_TRUE(service->longConnection()->sendChat(message));
        // Each message waits until an unread count is seen before the next is sent, so the second
        // one arrives after the first.
        ASSERT_TRUE(loop.runUntil([&] { return user->unread().uRdCnt["10101"].integerValue() >= 1; }, kWait));
    }
    // Both counts and a listed conversation must be present before the first row can be read.
    ASSERT_TRUE(loop.runUntil(
        [&] { return user->unread().uRdCnt["10101"].integerValue() == 2 && !chat->chatIDArray.empty(); },
        kWait));
    driver->settle();
    ASSERT_EQ(chat->chatIDArray.front(), "10101");
    // The row shows the newer of the two messages.
    EXPECT_EQ(chat->msgAtIndex({0, 0}), "明天几点开会？");
    EXPECT_EQ(chat->chatList->numberOfRowsInSection(0), int(chat->chatIDArray.size()));
    // The chat tab's badge carries the unread count, here 2.
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem()->badgeValue(), std::optional<std::string>("2"));

    // Swiped away: the count and the badge go, the messages stay.
    auto cell = chat->chatList->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // The pan is made on the cell's contentView to reveal its delete button.
    ASSERT_TRUE(driver->pan(cell->contentView(), {-80, 0}));
    ASSERT_TRUE(driver->tap("chatTableViewCell/Button'删除'"));
    driver->settle();
    // Either the list is now empty or another conversation has moved to the top.
    EXPECT_TRUE(chat->chatIDArray.empty() || chat->chatIDArray.front() != "10101");
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem()->badgeValue(), std::nullopt);
    // With its only conversation removed, the total unread count falls to zero.
    EXPECT_EQ(user->unread().unreadCount, 0u);
}

} // namespace
