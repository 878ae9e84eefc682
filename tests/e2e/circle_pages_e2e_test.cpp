// One person's posts and a post's page against the stand-in over loopback: a parent opens a
// teacher's posts, then his post for parents, gives it praise and a comment; the teacher, on his
// own phone, finds both on his own page.

#include "circle/DetailViewController.h"
#include "circle/HcCustomKeyboard.h"
#include "circle/PersonInfoViewController.h"
#include "circle/YMTextData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

class CirclePagesE2E : public school::test::E2ETest {
protected:
    // The person's posts pushed on the chat tab's stack, the row of the post opened; the post's
    // page once its praise list and comments are in.
    std::shared_ptr<DetailViewController> openPost(const std::string& uid, const std::string& postId) {
        auto posts = PersonInfoViewController::initWithUID(uid, Value(2));
        mainTabBar()->setSelectedIndex(1);
        driver->settle();
        chatStack()->pushViewController(posts, false);
        driver->settle();
        EXPECT_TRUE(loop.runUntil([&] { return !posts->myTabelDataArray().empty(); }, kWait));
        if (posts->myTabelDataArray().empty()) return nullptr;
        driver->advance(0.6);
        int row = 0;
        while (row < static_cast<int>(posts->myTabelDataArray().size()) &&
               posts->myTabelDataArray()[row]->messageBody().postId != postId)
            ++row;
        posts->tableView()->tapRowAtIndexPath({0, row});
        driver->advance(0.6);
        driver->settle();
        auto detail = std::dynamic_pointer_cast<DetailViewController>(chatStack()->topViewController());
        EXPECT_TRUE(detail);
        if (!detail) return nullptr;
        EXPECT_TRUE(loop.runUntil([&] { return !detail->currentLastAfterID().empty(); }, kWait));
        driver->settle();
        return detail;
    }
    std::vector<std::string> praisers(const DetailViewController& page) const {
        return *page.shuoshuo()->messageBody().posterFavour;
    }
    std::vector<std::string> comments(const DetailViewController& page) const {
        std::vector<std::string> out;
        for (const auto& reply : *page.shuoshuo()->messageBody().posterReplies)
            out.push_back(reply.replyUser + ":" + reply.replyInfo);
        return out;
    }
};

TEST_F(CirclePagesE2E, AParentPraisesAndCommentsATeachersPostAndTheTeacherSeesBoth) {
    ASSERT_NO_FATAL_FAILURE(logIn("13900000001", "parent01"));
    auto page = openPost("10002", "2");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->shuoshuo()->messageBody().postId, "2");
    // The seeded praise is the parent's own: withdraw it, then give it again.
    ASSERT_TRUE(page->shuoshuo()->messageBody().isFavour);
    for (bool praised : {false, true}) {
        page->addPraise();
        ASSERT_TRUE(
            loop.runUntil([&] { return page->shuoshuo()->messageBody().isFavour == praised; }, kWait));
    }
    EXPECT_EQ(praisers(*page), std::vector<std::string>{"洋洋爸爸"});

    auto bar = page->inputBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar->mTextView)));
    driver->settle();
    ASSERT_TRUE(driver->type("周五见"));
    ASSERT_TRUE(bar->isTop);
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar->mTalkBtn)));
    ASSERT_TRUE(loop.runUntil([&] { return !comments(*page).empty(); }, kWait));
    EXPECT_EQ(comments(*page), std::vector<std::string>{"洋洋爸爸:周五见"});

    // The teacher's own phone: his own page, the same post.
    startClientAfresh();
    ASSERT_NO_FATAL_FAILURE(logIn("13800000002", "teach002"));
    auto own = openPost("10002", "2");
    ASSERT_TRUE(own);
    ASSERT_EQ(own->shuoshuo()->messageBody().postId, "2");
    EXPECT_EQ(praisers(*own), std::vector<std::string>{"洋洋爸爸"});
    EXPECT_EQ(comments(*own), std::vector<std::string>{"洋洋爸爸:周五见"});
    EXPECT_TRUE(driver->exists("'洋洋爸爸:周五见'"));
}

} // namespace
