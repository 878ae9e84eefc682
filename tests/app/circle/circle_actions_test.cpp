// What the user does with a post of the circle tab: praise, delete, people and copying.

#include "circle/DetailViewController.h"
#include "circle/HcCustomKeyboard.h"
#include "circle/YMButton.h"
#include "circle_tab_fixture.h"
#include "common/session/Notifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "tests/support/recording_screens.h"

namespace circle_tab_test {
namespace {

// Tests of the circle tab's post actions on CircleTabFixture. Posts are cached, shown with
// showCircle, and answered from the answers map keyed by path; http->hold and release delay a
// path's answer. The helpers call the page's action methods with a YMButton carrying the row's
// index path, as the table's buttons would. openPost selects a row and returns the pushed detail
// page. answerAfterGoingBack goes back, drops the test's reference to that page and only then
// releases the held answers, so those answers arrive with the page already gone.
class CircleActionsTest : public CircleTabFixture {
protected:
    // Three posts of others in the feed: 43, 42, 41 from the top.
    void showThree() {
        // The feed lists the newest first, so the rows are 43, 42, 41.
        cachePost(41, "2026-12-14 09:00:00");
        cachePost(42, "2026-12-14 10:00:00");
        cachePost(43, "2026-12-14 11:00:00");
        showCircle();
    }
    // Status 1 confirms a praise and status 0 confirms a withdrawal.
    static Value praised(int status, std::int64_t postId) {
        return Value::object({{"err", 0}, {"data", Value::object({{"status", status}, {"postId", postId}})}});
    }
    // A button of the row, as the table wired it.
    void tapPraise(int row) {
        // Of the button, only appendIndexPath is set; the page finds its row from that.
        YMButton button;
        button.appendIndexPath = ui::IndexPath{0, row};
        page->favourAction(button);
        settle();
    }
    void tapDelete(int row) {
        YMButton button;
        button.appendIndexPath = ui::IndexPath{0, row};
        page->deleteAction(button);
        settle();
    }
    // The post page of a row, as a tap on the row opens it.
    std::shared_ptr<DetailViewController> openPost(int row) {
        page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath{0, row});
        driver->advance(0.5);
        settle();
        return std::dynamic_pointer_cast<DetailViewController>(top());
    }
    // Back on the tab, the page let go, then the held answers come.
    void answerAfterGoingBack(std::shared_ptr<DetailViewController>& detail) {
        back();
        // The test lets go of the page before the answers come, so a late answer cannot lean on
        // the test keeping it.
        detail.reset();
        http->release();
        settle();
    }
    std::vector<std::string> praisers(const std::string& postId) const {
        for (const auto& row : page->tableDataSource())
            if (row->messageBody().postId == postId) return *row->messageBody().favourUidArray;
        // "(no row)" stands apart from an empty praiser list.
        return {"(no row)"};
    }
};

TEST_F(CircleActionsTest, PraisingTwiceWithdrawsTheFirstPraise) {
    showThree();
    answers[kPraisePath] = praised(1, 42);
    // Through the cell's own button.
    ASSERT_TRUE(driver->tap(cellAt(1)->favourBtn));
    settle();
    // The own uid 10101 joins the praisers, and the row gains room for them.
    EXPECT_EQ(praisers("42"), (std::vector<std::string>{"10101"}));
    EXPECT_TRUE(page->tableDataSource()[1]->messageBody().isFavour);
    EXPECT_GT(page->tableDataSource()[1]->favourHeight, 0);

    answers[kPraisePath] = praised(0, 42);
    tapPraise(1);
    EXPECT_EQ(praisers("42"), std::vector<std::string>{});
    EXPECT_FALSE(page->tableDataSource()[1]->messageBody().isFavour);
    const auto bodies = http->bodies(kPraisePath);
    ASSERT_EQ(bodies.size(), 2u);
    // The praise request's status is the text "true", and the withdrawal's is "false".
    EXPECT_EQ(bodies[0]["data"]["status"], Value("true"));
    EXPECT_EQ(bodies[1]["data"]["status"], Value("false"));
}

// The detail page of a post, as one person's page opens it: with a post object of its own.
std::shared_ptr<DetailViewController> openAsAPersonsPageDoes(const std::string& postId) {
    // The detail page gets a row object of its own instead of the feed's, so its changes must
    // reach the feed row some other way.
    WFMessageBody body;
    body.postId = postId;
    body.posterUid = "10102";
    body.posterNick = "静静";
    body.posterContent = "post " + postId;
    auto detail = DetailViewController::create();
    detail->setShuoshuo(LoadDataModel::measuredRow(body));
    detail->setHidesBottomBarWhenPushed(true);
    return detail;
}

TEST_F(CircleActionsTest, PraiseAndACommentGivenOnThePostFromElsewhereReachTheRowAtOnce) {
    showThree();
    auto detail = openAsAPersonsPageDoes("42");
    nav()->pushViewController(detail, false);
    settle();
    answers[kPraisePath] = praised(1, 42);
    detail->addPraise();
    settle();
    answers["/v2/blog/CommentBlog"] = Value::object(
        {{"err", 0},
         {"data", Value::object({{"commentId", 77}, {"postId", 42}, {"sendTime", "2026-12-15 09:00:00"}})}});
    ASSERT_TRUE(detail->inputBar());
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(detail->inputBar()->mTextView)));
    settle();
    ASSERT_TRUE(driver->type("收到"));
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(detail->inputBar()->mTalkBtn)));
    settle();
    // Confirms that the two row objects differ.
    ASSERT_NE(page->tableDataSource()[1], detail->shuoshuo());
    back();

    const auto& row = *page->tableDataSource()[1];
    EXPECT_EQ(praisers("42"), (std::vector<std::string>{"10101"}));
    EXPECT_TRUE(row.messageBody().isFavour);
    EXPECT_GT(row.favourHeight, 0);
    ASSERT_FALSE(row.messageBody().posterReplies->empty());
    EXPECT_EQ(row.messageBody().posterReplies->front().replyInfo, "收到");
    EXPECT_GT(row.replyHeight, 0);
    EXPECT_EQ(cellAt(1)->favourLbl->text(), "已赞");
    // The row's own button now withdraws the praise rather than giving it twice.
    answers[kPraisePath] = praised(0, 42);
    ASSERT_TRUE(driver->tap(cellAt(1)->favourBtn));
    settle();
    const auto bodies = http->bodies(kPraisePath);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["data"]["status"], Value("false"));
}

TEST_F(CircleActionsTest, WithdrawingRemovesOnlyTheOwnEntry) {
    showThree();
    // Two praisers share one nickname but have different uids.
    WFMessageBody& body = page->tableDataSource()[1]->messageBody();
    // Another parent who took the same nickname praised first.
    *body.posterFavour = {"洋洋爸爸", "洋洋爸爸"};
    *body.favourUidArray = {"20202", "10101"};
    body.isFavour = true;
    answers[kPraisePath] = praised(0, 42);
    // Withdrawal goes by uid: {"20202", "10101"} becomes {"20202"}, and only one of the two equal
    // names goes.
    tapPraise(1);
    EXPECT_EQ(praisers("42"), (std::vector<std::string>{"20202"}));
    EXPECT_EQ(*page->tableDataSource()[1]->messageBody().posterFavour,
              (std::vector<std::string>{"洋洋爸爸"}));
}

TEST_F(CircleActionsTest, APraiseAnswerAfterTheRowsChangedReachesThePostThatWasTapped) {
    showThree();
    http->hold(kPraisePath);
    answers[kPraisePath] = praised(1, 42);
    tapPraise(1);
    // The row above goes before the answer comes: 42 is now the first row.
    foundation::NotificationCenter::defaultCenter().post(
        Notifications::kUpdataDatasource, {}, Value::object({{"notiType", "delete"}, {"notiId", 43}}));
    http->release();
    settle();
    // The answer is applied to post 42 by its id, not to row 1, which is now 41.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"42", "41"}));
    EXPECT_EQ(praisers("42"), (std::vector<std::string>{"10101"}));
    EXPECT_EQ(praisers("41"), std::vector<std::string>{});
}

// A pull answered while the praise was on its way may already show it; the answer then leaves
// the row praised (it used to toggle the praise off again).
TEST_F(CircleActionsTest, APraiseAnswerAfterAPullThatShowsThePraiseKeepsIt) {
    showThree();
    http->hold(kPraisePath);
    answers[kPraisePath] = praised(1, 42);
    tapPraise(1);
    // Before the answer, the row already shows the own praise, as a pull would leave it.
    WFMessageBody& pulled = page->tableDataSource()[1]->messageBody();
    *pulled.posterFavour = {"洋洋爸爸"};
    *pulled.favourUidArray = {"10101"};
    pulled.isFavour = true;
    http->release();
    settle();
    // The status-1 answer keeps the praise instead of removing it.
    EXPECT_EQ(praisers("42"), (std::vector<std::string>{"10101"}));
    EXPECT_TRUE(page->tableDataSource()[1]->messageBody().isFavour);
}

TEST_F(CircleActionsTest, APraiseOfAPostThatIsGoneTakesItOutOfTheListAndTheCache) {
    showThree();
    // Error 5 removes post 43 from the list and the cache and shows "没有权限"; error 3 changes
    // nothing.
    answers[kPraisePath] = errAnswer(5);
    tapPraise(0);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"42", "41"}));
    EXPECT_EQ(cached("43", "postId"), "(no row)");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"没有权限"}));

    answers[kPraisePath] = errAnswer(3);
    tapPraise(0);
    EXPECT_EQ(praisers("42"), std::vector<std::string>{}) << "other codes change nothing";
}

TEST_F(CircleActionsTest, DeletingAPublishedPostAsksConfirmsAndFollowsTheAnswer) {
    showThree();
    struct Case {
        const char* name;
        Value answer;
        std::vector<std::string> rowsAfter;
    };
    const Case cases[] = {
        {"refused", errAnswer(2), {"43", "42", "41"}},
        {"failed in transport", Value(), {"43", "42", "41"}},
        {"deleted", errAnswer(0), {"43", "41"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers[kDeletePath] = c.answer;
        // Each case clears the requests, so exactly one delete must be sent per confirmation.
        http->clearRequests();
        tapDelete(1);
        ASSERT_TRUE(driver->hasAlert());
        EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
        ASSERT_TRUE(driver->pressAlertButton("确定"));
        settle();
        ASSERT_EQ(http->count(kDeletePath), 1u);
        // The request carries the row's postId as text.
        EXPECT_EQ(http->bodies(kDeletePath)[0]["data"]["postId"], Value("42"));
        EXPECT_EQ(rowIds(), c.rowsAfter);
        EXPECT_TRUE(page->canDelete()) << "the next delete may start";
    }
    // After the successful case, 42 is gone from the cache and no reload is pending.
    EXPECT_EQ(cached("42", "postId"), "(no row)");
    EXPECT_FALSE(LoadMessageModel::sharedModel()->canReaload());
}

TEST_F(CircleActionsTest, AnswersToThePostsPageThatComeAfterTheUserWentBackStillCount) {
    cachePost(41, "2026-12-14 09:00:00");
    // Post 42 is the user's own, which is what makes its deletion from the detail page possible
    // below.
    cachePost(42, "2026-12-14 10:00:00", 10101);
    showCircle();
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"42", "41"}));

    // A comment on 41, answered once the user is back on the tab.
    auto detail = openPost(1);
    ASSERT_TRUE(detail && detail->inputBar());
    http->hold("/v2/blog/CommentBlog");
    answers["/v2/blog/CommentBlog"] = Value::object(
        {{"err", 0},
         {"data", Value::object({{"commentId", 78}, {"postId", 41}, {"sendTime", "2026-12-15 09:00:00"}})}});
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(detail->inputBar()->mTextView)));
    settle();
    ASSERT_TRUE(driver->type("晚到的评论"));
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(detail->inputBar()->mTalkBtn)));
    settle();
    answerAfterGoingBack(detail);
    // The held comment answer still stores the comment and adds it to row 41.
    auto comments = user->db->query("SELECT content FROM PingLunList WHERE pinglunId = 78");
    ASSERT_TRUE(comments && comments->size() == 1u);
    EXPECT_EQ((*comments)[0]["content"].stringValue(), "晚到的评论");
    ASSERT_FALSE(page->tableDataSource()[1]->messageBody().posterReplies->empty());
    EXPECT_EQ(page->tableDataSource()[1]->messageBody().posterReplies->front().replyInfo, "晚到的评论");

    // A praise of 41, answered once the user is back on the tab: the row and the cache have it,
    // so the row's button withdraws it.
    detail = openPost(1);
    ASSERT_TRUE(detail);
    http->hold(kPraisePath);
    answers[kPraisePath] = praised(1, 41);
    detail->addPraise();
    settle();
    answerAfterGoingBack(detail);
    EXPECT_EQ(praisers("41"), (std::vector<std::string>{"10101"}));
    EXPECT_EQ(cellAt(1)->favourLbl->text(), "已赞");
    // The late praise answer also reaches the cache's rate count.
    EXPECT_EQ(cached("41", "rateCnt"), "1");
    answers[kPraisePath] = praised(0, 41);
    tapPraise(1);
    EXPECT_EQ(http->bodies(kPraisePath).back()["data"]["status"], Value("false"));

    // The own post 42 deleted, answered once the user is back on the tab.
    detail = openPost(0);
    ASSERT_TRUE(detail);
    http->hold(kDeletePath);
    answers[kDeletePath] = errAnswer(0);
    detail->deleteAction();
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    settle();
    answerAfterGoingBack(detail);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"41"}));
    EXPECT_EQ(cached("42", "postId"), "(no row)");
    // The late delete answer leaves the tab on top and closes no other page.
    EXPECT_EQ(top(), page) << "the answer closes no other page";
}

TEST_F(CircleActionsTest, ADeleteIsOneAtATimeAndNeedsANetwork) {
    showThree();
    // Cancelled: nothing sent, the next delete may start.
    tapDelete(0);
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    settle();
    EXPECT_TRUE(page->canDelete());

    // A second tap while one is being confirmed does nothing.
    tapDelete(0);
    ASSERT_TRUE(driver->hasAlert());
    tapDelete(1);
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    settle();
    EXPECT_FALSE(driver->hasAlert());

    // Without a network, a delete shows the no-connection toast. It sends and asks nothing, and
    // leaves the next delete free to start.
    env().reachability()->setStatusForTesting(net::Reachability::NotReachable);
    tapDelete(0);
    EXPECT_FALSE(driver->hasAlert());
    EXPECT_EQ(toasts(), (std::vector<std::string>{NewFriendViewController::kNoConnection}));
    EXPECT_TRUE(page->canDelete());
    EXPECT_EQ(http->count(kDeletePath), 0u);
}

TEST_F(CircleActionsTest, AnUnsentPostIsDeletedHereWithoutAskingTheServer) {
    // A negative id marks a post that was never sent; it heads the feed.
    cacheUnsent("-1111111", "2026-12-15 09:00:00", {});
    showThree();
    ASSERT_EQ(rowIds().front(), "-1111111");
    tapDelete(0);
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    settle();
    // Deleted locally, with no request; the toast still reports success.
    EXPECT_EQ(http->count(kDeletePath), 0u);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"43", "42", "41"}));
    EXPECT_EQ(cached("-1111111", "postId"), "(no row)");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"动态删除成功"}));
}

TEST_F(CircleActionsTest, PeopleOpenThroughTheSeamAndTheRowIsRemembered) {
    showThree();
    auto& screens = recordScreens();
    page->clickHeadImg();
    auto cell = cellAt(2);
    page->showUserAllAticlesWithInfo(page->tableDataSource()[2], nullptr, cell->contentView());
    page->clickedUserName("10101", cell->contentView());
    page->clickedUserName("10102", cell->contentView());
    // With networkStatus 0, the last clickedUserName call records nothing: five calls give four
    // entries.
    user->connection().networkStatus = 0;
    page->clickedUserName("10102", cell->contentView());
    EXPECT_EQ(screens.calls(),
              (std::vector<std::string>{"personPosts(10101, 1, 洋洋爸爸)", "personPosts(10102, 1, 静静)",
                                        "personCard(10101)", "personCard(10102)"}));
}

TEST_F(CircleActionsTest, CopyingACommentPutsItsRawTextOnThePasteboard) {
    showThree();
    WFReplyBody reply;
    reply.replyInfo = "好[em:3:]";
    page->tableDataSource()[0]->messageBody().posterReplies->push_back(reply);
    // Index 0 copies the reply's raw text with its emoticon key intact.
    page->longClickRichText(ui::IndexPath{0, 0}, 0);
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("好[em:3:]"));
    // Reply index 5 and row 9 do not exist, so these calls leave the pasteboard unchanged.
    page->longClickRichText(ui::IndexPath{0, 0}, 5);
    page->longClickRichText(ui::IndexPath{0, 9}, 0);
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("好[em:3:]"));
}

} // namespace
} // namespace circle_tab_test
