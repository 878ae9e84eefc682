// Making and ending a friendship against the stand-in over loopback, one client after the
// other on the same machine: a parent finds a teacher by account and sends a request from
// the card; the teacher accepts it in "新的朋友"; the parent deletes the teacher from the card's
// menu. The stand-in's store says who is whose friend after each step.

#include "common/session/UserData.h"
#include "contacts/AddFndViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/authInfoViewController.h"
#include "contacts/authTableViewCell.h"
#include "contacts/searchViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace school;

namespace {

using foundation::Value;

class FriendsE2E : public school::test::E2ETest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        listen({"needRefreshFriendList"});
    }

    // The program started afresh on another person's phone and logged in through its log-in
    // screen, the chat tab showing.
    void startClientAs(const std::string& account, const std::string& password) {
        startClientAfresh();
        ASSERT_NO_FATAL_FAILURE(logIn(account, password));
        mainTabBar()->setSelectedIndex(1);
        driver->settle();
    }
    int friendListRefreshes() const { return static_cast<int>(count("needRefreshFriendList")); }

    std::int64_t uidOf(const std::string& account) {
        auto rows =
            service->store().query("SELECT uid FROM users WHERE account=?", {Value(account)}).valueOr({});
        return rows.empty() ? 0 : rows[0]["uid"].integerValue();
    }
    bool friends(std::int64_t a, std::int64_t b) {
        auto rows = service->store()
                        .query("SELECT 1 FROM friends WHERE uid=? AND friendUid=?", {Value(a), Value(b)})
                        .valueOr({});
        return !rows.empty();
    }
};

TEST_F(FriendsE2E, AParentBefriendsATeacherWhoAcceptsThenTheParentEndsIt) {
    const std::int64_t parent = uidOf("13900000020");
    const std::int64_t teacher = uidOf("13800000002");
    ASSERT_TRUE(parent && teacher);
    ASSERT_FALSE(friends(parent, teacher));

    // The parent types the teacher's account and sends a request from the card.
    ASSERT_NO_FATAL_FAILURE(startClientAs("13900000020", "parent20"));
    auto add = std::make_shared<AddFndViewController>();
    chatStack()->pushViewController(add, false);
    driver->settle();
    ASSERT_TRUE(driver->tap(add->numTextField));
    driver->settle();
    // Presented by the root of the screen's containers.
    auto entry = std::dynamic_pointer_cast<searchViewController>(nav->presentedViewController());
    ASSERT_TRUE(entry);
    ASSERT_TRUE(driver->type("13800000002"));
    ASSERT_TRUE(driver->pressReturn());
    driver->advance(0.5);
    std::shared_ptr<PersonDetailViewController> card;
    ASSERT_TRUE(loop.runUntil(
        [&] {
            card = std::dynamic_pointer_cast<PersonDetailViewController>(chatStack()->topViewController());
            return card && !card->buttons().empty();
        },
        kWait));
    EXPECT_EQ(card->uid(), std::to_string(teacher));
    driver->advance(0.4); // the card slides in
    ASSERT_TRUE(driver->tap(card->buttons()[0]));
    EXPECT_EQ(card->buttons()[0]->currentTitle(), "加好友");
    ASSERT_TRUE(loop.runUntil([&] { return chatStack()->viewControllers().size() == 1; }, kWait));

    // The teacher accepts it.
    ASSERT_NO_FATAL_FAILURE(startClientAs("13800000002", "teach002"));
    auto requests = std::make_shared<authInfoViewController>();
    chatStack()->pushViewController(requests, false);
    int row = -1;
    ASSERT_TRUE(loop.runUntil(
        [&] {
            for (std::size_t i = 0; i < requests->requests().size(); ++i)
                if (requests->requests()[i]["uid"].integerValue() == parent) row = static_cast<int>(i);
            return row >= 0;
        },
        kWait));
    driver->settle();
    requests->authTable()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<authTableViewCell>(
        requests->authTable()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->yesBtn->currentTitle(), "同意");
    ASSERT_TRUE(driver->tap(cell->yesBtn));
    ASSERT_TRUE(loop.runUntil([&] { return friendListRefreshes() == 1; }, kWait));
    EXPECT_TRUE(friends(parent, teacher));
    EXPECT_TRUE(friends(teacher, parent));

    // The parent deletes the teacher from the card's menu.
    ASSERT_NO_FATAL_FAILURE(startClientAs("13900000020", "parent20"));
    // As the chat tab's friend list leaves it.
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(teacher)});
    card = PersonDetailViewController::initWithUID(std::to_string(teacher));
    chatStack()->pushViewController(card, false);
    ASSERT_TRUE(loop.runUntil([&] { return !card->buttons().empty(); }, kWait));
    driver->settle();
    ASSERT_TRUE(card->moreButton());
    ASSERT_TRUE(driver->tap(card->moreButton()));
    ASSERT_TRUE(driver->tap("'删除好友'"));
    driver->settle();
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    ASSERT_TRUE(loop.runUntil([&] { return chatStack()->viewControllers().size() == 1; }, kWait));
    EXPECT_EQ(friendListRefreshes(), 2);
    EXPECT_TRUE(user->contacts().allFriendUIDArray.items().empty());
    EXPECT_FALSE(friends(parent, teacher));
    EXPECT_FALSE(friends(teacher, parent));
}

} // namespace
