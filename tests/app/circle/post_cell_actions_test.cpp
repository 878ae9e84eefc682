// The post cell's send states on the manual clock and what its touches tell the page.

#include "common/session/AppConfig.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PhotoBrowser.h"
#include "post_cell_fixture.h"

namespace circle_test {
namespace {

class PostCellActionsTest : public PostCellTest {
protected:
    std::shared_ptr<YMTextData> ownPost(const std::string& postId, const std::string& state) {
        auto b = body(postId, "100");
        b.isSuccess = state;
        return LoadDataModel::measuredRow(b);
    }
    static bool shows(const ui::View& view) { return !view.isHidden(); }
    std::vector<std::string> failures() const {
        std::vector<std::string> out;
        for (const auto& call : delegate->calls)
            if (call.rfind("failed ", 0) == 0) out.push_back(call);
        return out;
    }
};

TEST_F(PostCellActionsTest, ASendingPostFailsOnceAfterSixtySeconds) {
    auto cell = show(ownPost("-4512345", "0"));
    EXPECT_TRUE(shows(*cell->repeatBtn));
    EXPECT_FALSE(cell->repeatBtn->isEnabled());
    EXPECT_EQ(cell->repeatBtn->currentTitle(), "发送中...");
    EXPECT_FALSE(shows(*cell->favourBtn));
    EXPECT_FALSE(shows(*cell->replyBtn));
    EXPECT_FALSE(shows(*cell->deleteBtn));
    EXPECT_FALSE(shows(*cell->deleteLbl));
    // The icons and labels stay; the white resend button lies over them.
    EXPECT_TRUE(shows(*cell->favourLbl));

    // Shown again half-way (a reload): the deadline still counts from the first showing.
    driver->advance(30);
    cell->setYMViewWith(cell->tempData());
    driver->advance(29.9);
    EXPECT_TRUE(failures().empty());
    driver->advance(0.2);
    EXPECT_EQ(failures(), (std::vector<std::string>{"failed -4512345"}));
    EXPECT_TRUE(logged("博文发送失败"));
    EXPECT_TRUE(cell->repeatBtn->isEnabled());
    EXPECT_EQ(cell->repeatBtn->currentTitle(), "重发");
    // The delete controls wait for the next configuration, which shows the failed post.
    EXPECT_FALSE(shows(*cell->deleteBtn));
    cell->tempData()->messageBody().isSuccess = "2";
    cell->setYMViewWith(cell->tempData());
    EXPECT_TRUE(shows(*cell->deleteBtn));
    EXPECT_TRUE(shows(*cell->repeatBtn));
    EXPECT_FALSE(shows(*cell->favourBtn));
    driver->advance(120);
    EXPECT_EQ(failures().size(), 1u);
}

TEST_F(PostCellActionsTest, UnreachableFailsAtOnceAndASentPostCancels) {
    currentUser()->connection().networkStatus = 0;
    auto offline = show(ownPost("-1", "0"));
    EXPECT_EQ(failures(), (std::vector<std::string>{"failed -1"}));
    EXPECT_TRUE(offline->repeatBtn->isEnabled());
    EXPECT_EQ(offline->repeatBtn->currentTitle(), "重发");
    driver->advance(120);
    EXPECT_EQ(failures().size(), 1u);

    // Answered before its time: shown sent, it never fails.
    currentUser()->connection().networkStatus = 2;
    delegate->calls.clear();
    auto cell = show(ownPost("-2", "0"));
    driver->advance(30);
    cell->tempData()->messageBody().isSuccess = "1";
    cell->setYMViewWith(cell->tempData());
    EXPECT_FALSE(shows(*cell->repeatBtn));
    EXPECT_TRUE(shows(*cell->favourBtn));
    EXPECT_TRUE(shows(*cell->replyBtn));
    EXPECT_TRUE(shows(*cell->deleteBtn));
    driver->advance(120);
    EXPECT_TRUE(failures().empty());
}

TEST_F(PostCellActionsTest, TheDeadlineBelongsToThePostNotTheCell) {
    auto cell = show(ownPost("-10", "0"));
    driver->advance(30);
    // The table hands the cell to a sent post: the first post is still reported, the shown
    // one is not, and the cell keeps the sent post's controls.
    cell->setYMViewWith(LoadDataModel::measuredRow(body("77")));
    driver->advance(31);
    EXPECT_EQ(failures(), (std::vector<std::string>{"failed -10"}));
    EXPECT_FALSE(shows(*cell->repeatBtn));

    // Handed to another post being sent: each is reported at its own time, once.
    delegate->calls.clear();
    auto other = show(ownPost("-20", "0"));
    driver->advance(20);
    other->setYMViewWith(ownPost("-21", "0"));
    driver->advance(41);
    EXPECT_EQ(failures(), (std::vector<std::string>{"failed -20"}));
    EXPECT_FALSE(other->repeatBtn->isEnabled()); // -21 is still being sent
    driver->advance(20);
    EXPECT_EQ(failures(), (std::vector<std::string>{"failed -20", "failed -21"}));
    EXPECT_TRUE(other->repeatBtn->isEnabled());

    // A cell that is gone does not take its post's deadline with it.
    delegate->calls.clear();
    {
        auto gone = YMTableViewCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                   YMTableViewCell::kReuseIdentifier);
        gone->setDelegate(delegate);
        gone->setYMViewWith(ownPost("-30", "0"));
    }
    driver->advance(61);
    EXPECT_EQ(failures(), (std::vector<std::string>{"failed -30"}));
}

TEST_F(PostCellActionsTest, TouchesReachThePage) {
    auto b = body("12", "201");
    b.posterContent = "报名电话13812345678";
    addPictures(b, 3);
    addPraise(b);
    addComment(b, "李明", "31", "好");
    auto cell = show(LoadDataModel::measuredRow(b), 4);

    // Head and name: the post and the head picture shown (its placeholder while it loads).
    ASSERT_TRUE(driver->tap(cell->userHeaderImage));
    ASSERT_TRUE(driver->tap(cell->userNameLbl));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"user 12 ic_head.png", "user 12 ic_head.png"}));
    EXPECT_EQ(delegate->lastCellIndex, cell->contentView());

    // A name in the praise line and in a comment.
    delegate->calls.clear();
    const auto praise = cell->ymFavourArray().front();
    driver->tapAt(praise->convertPoint({4, 5}, nullptr));
    const auto comment = cell->ymTextArray().front();
    driver->tapAt(comment->convertPoint({4, 5}, nullptr));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"name 7", "name 31"}));
    EXPECT_EQ(delegate->lastCellIndex, cell->contentView());

    // A tap on the post text is the row's: the text view reports and marks nothing.
    delegate->calls.clear();
    const auto text = cell->ymShuoshuoArray().front();
    driver->tapAt(text->convertPoint({4, 5}, nullptr));
    EXPECT_EQ(text->viewWithTag(WFTextView::kHighlightTag), nullptr);
    EXPECT_TRUE(delegate->calls.empty());

    // The third picture opens the browser there, over all pictures in order.
    ASSERT_TRUE(driver->tap(cell->imageArray()[2]));
    auto browser = driver->findAs<ui::PhotoBrowser>("PhotoBrowser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->currentPhotoIndex(), 2u);
    ASSERT_EQ(browser->photos().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(browser->photos()[i].url, AppConfig::fileServer() + "pic-" + std::to_string(i));
        EXPECT_EQ(browser->photos()[i].srcImageView.lock(), cell->imageArray()[i]);
    }
    browser->hide();

    // The copy command: a comment's goes to the page with the row, the post text's is copied
    // by the cell, raw.
    ASSERT_TRUE(driver->longPress(comment));
    ASSERT_TRUE(driver->tap("MenuView/Button'复制'"));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"long [0,4] 0"}));
    ui::Pasteboard::general().clear();
    ASSERT_TRUE(driver->longPress(text));
    ASSERT_TRUE(driver->tap("MenuView/Button'复制'"));
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("报名电话13812345678"));
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(PostCellActionsTest, ResendAndAPictureStillBeingSent) {
    auto b = body("-5", "100");
    b.isSuccess = "2";
    const auto picked = graphics::Image::create(40, 30, 1.0, ui::Color::red());
    b.posterPostImage->push_back(picked);
    auto cell = show(LoadDataModel::measuredRow(b), 2);
    ASSERT_TRUE(driver->tap(cell->repeatBtn));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"repeat [0,2]"}));

    // Its picture is shown from memory, and so is it in the browser: no address is asked for.
    EXPECT_EQ(cell->imageArray().front()->image(), picked);
    const auto requests = http->requests().size();
    ASSERT_TRUE(driver->tap(cell->imageArray().front()));
    auto browser = driver->findAs<ui::PhotoBrowser>("PhotoBrowser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->photos().front().url, "");
    EXPECT_EQ(browser->photoView()->image(), picked);
    driver->settle();
    EXPECT_EQ(http->requests().size(), requests);
    browser->hide();

    // Without a delegate the touches do nothing, and nothing breaks.
    cell->setDelegate({});
    EXPECT_TRUE(driver->tap(cell->repeatBtn));
    EXPECT_TRUE(driver->tap(cell->userHeaderImage));
    EXPECT_EQ(delegate->calls.size(), 1u);
}

} // namespace
} // namespace circle_test
