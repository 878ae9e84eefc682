// The feed header (cover, head picture, name and their taps) and the post header view (a post
// at full length over a page), at 320 and 375 points.

#include "circle/DetailView.h"
#include "circle/TableHeaderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "post_cell_fixture.h"

namespace circle_test {
namespace {

// Each edge must be within 1e-4; SCOPED_TRACE labels any failure with what.
void expectFrame(const ui::Rect& got, const ui::Rect& expected, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x(), expected.x(), 1e-4);
    EXPECT_NEAR(got.y(), expected.y(), 1e-4);
    EXPECT_NEAR(got.width(), expected.width(), 1e-4);
    EXPECT_NEAR(got.height(), expected.height(), 1e-4);
}

class PostHeaderTest : public PostCellTest {};

TEST_F(PostHeaderTest, FeedHeaderFramesAt320And375) {
    struct Case {
        double screen;
        ui::Rect cover, border, head, name;
    };
    for (const Case& c :
         {Case{320, {0, -50, 320, 200}, {242.5, 109.5, 68, 68}, {243, 110, 67, 67}, {60, 125, 180, 20}},
          Case{375,
               {0, -50, 375, 234.375},
               {297.5, 143.875, 68, 68},
               {298, 144.375, 67, 67},
               {115, 159.375, 180, 20}}}) {
        openWindow({c.screen, 667});
        const double P = c.screen * 200 / 320;
        auto header = TableHeaderView::initWithFrame({0, 0, c.screen, P - 10});
        const std::string at = foundation::format("%@", c.screen);
        expectFrame(header->backgroundView->frame(), c.cover, "cover " + at);
        expectFrame(header->iconBorder->frame(), c.border, "border " + at);
        expectFrame(header->iconBtn->frame(), c.head, "head " + at);
        expectFrame(header->nameLb->frame(), c.name, "name " + at);
        EXPECT_EQ(header->backgroundView->image()->name(), "friend_background_iphone.png");
        EXPECT_EQ(header->iconBtn->backgroundImage(ui::ControlState::Normal)->name(), "friend_headimg.png");
        EXPECT_EQ(header->nameLb->lineBreakMode(), ui::LineBreakMode::TruncateMiddle);
    }
}

// The header's own tap handlers run before any blocks are set. Afterwards the cover's block
// receives the header itself, shown by its class name, and the taps are recorded in order.
TEST_F(PostHeaderTest, FeedHeaderTapsRunTheOwnersCallbacks) {
    auto header = TableHeaderView::initWithFrame({0, 0, 320, 190});
    window->addSubview(header);
    driver->settle();
    // Without callbacks: the cover's tap is only logged, the head's does nothing.
    ASSERT_TRUE(driver->tap(header->backgroundView));
    EXPECT_TRUE(logged("切换图片"));
    ASSERT_TRUE(driver->tap(header->iconBtn));

    std::vector<std::string> taps;
    header->changeBackgroundImageBlock = [&](TableHeaderView& h) {
        taps.push_back(h.className() + " cover");
    };
    header->clickHeadImgBlock = [&](TableHeaderView&) { taps.push_back("head"); };
    ASSERT_TRUE(driver->tap(header->backgroundView));
    ASSERT_TRUE(driver->tap(header->iconBtn));
    EXPECT_EQ(taps, (std::vector<std::string>{"TableHeaderView cover", "head"}));
}

TEST_F(PostHeaderTest, PostHeaderViewFramesAt320And375) {
    auto full = body("12", "201");
    full.isFavour = true;
    addPictures(full, 4);
    addPraise(full);
    addComment(full);
    // Frames are read straight after setYMViewWith, without adding the view to a window.
    auto view = DetailView::create({0, 0, 320, 568});
    view->setYMViewWith(LoadDataModel::measuredRow(full));
    // T 24, F 24, one comment of 24; four pictures: B = T + 78 + 88 + 85 = 275.
    expectFrame(view->ymShuoshuoArray().front()->frame(), {65, 43, 245, 24}, "text");
    expectFrame(view->imageArray()[1]->frame(), {150, 69, 78, 78}, "picture 1");
    expectFrame(view->imageArray()[3]->frame(), {67, 152, 78, 78}, "picture 3");
    expectFrame(view->ymFavourArray().front()->frame(), {85, 307, 227, 24}, "praise");
    expectFrame(view->zanbg->frame(), {65, 297, 245, 31}, "zanbg");
    expectFrame(view->favourImage->frame(), {68, 311, 15, 13}, "favourImage");
    expectFrame(view->ymTextArray().front()->frame(), {65, 338, 245, 24}, "comment");
    expectFrame(view->replyImageView->frame(), {65, 305, 245, 56}, "background");
    expectFrame(view->replyBtn->frame(), {271.5, 275, 48, 19}, "replyBtn");
    expectFrame(view->favourBtn->frame(), {216, 275, 48, 19}, "favourBtn");
    // With B = 275, the audience is at B - 15 = 260, the time at B + 5 = 280, the zanbg at B + 22
    // = 297 and the praise 10 lower at 307.
    expectFrame(view->lbOfTime->frame(), {67, 280, 60, 18}, "time");
    expectFrame(view->canSee->frame(), {67, 260, 200, 18}, "audience");
    ASSERT_TRUE(view->line());
    expectFrame(view->line()->frame(), {0, 24, 245, 1}, "line");
    EXPECT_EQ(view->favourLbl->text(), "已赞");
    EXPECT_EQ(view->favourBtn->currentTitle(), "已赞");
    EXPECT_EQ(view->favourImg->image()->name(), "favour-5.png");
    EXPECT_EQ(view->userNameLbl->text(), "静静");
    EXPECT_EQ(view->userHeaderImage->tag(), 201);

    // At 375 without pictures or comments everything below the text moves up by P + 20.
    openWindow({375, 667});
    auto bare = DetailView::create({0, 0, 375, 667});
    bare->setYMViewWith(LoadDataModel::measuredRow(body()));
    // K = 20 * 320 / 375 ≈ 17.0667, so replyBtn y ≈ 91.933, the audience ≈ 76.933, the time ≈
    // 96.933 and the zanbg ≈ 113.933.
    const double K = 320.0 / 375 * 20; // B = -(91.40625 + 20) + 24 + 91.40625 + 85 = 89
    expectFrame(bare->replyBtn->frame(), {326.5, 89 - K + 20, 48, 19}, "replyBtn 375");
    expectFrame(bare->canSee->frame(), {67, 89 - K + 5, 200, 18}, "audience 375");
    expectFrame(bare->lbOfTime->frame(), {67, 89 - K + 25, 60, 18}, "time 375");
    expectFrame(bare->replyImageView->frame(), {65, -131.40625, 0, 0}, "background 375");
    expectFrame(bare->zanbg->frame(), {65, 89 - K + 42, 0, 0}, "zanbg 375");
    EXPECT_FALSE(bare->line());
}

// Configuring the view calls replyBlock with the comment text "好" by the time the driver settles.
// The stamp 6 becomes the index in clickRichText, giving "answer 6 0".
TEST_F(PostHeaderTest, PostHeaderViewTouches) {
    auto full = body("12", "201");
    full.posterContent = "今天[em:1:]开运动会";
    addPraise(full);
    addComment(full);
    auto view = DetailView::create({0, 0, 320, 568});
    std::vector<std::string> replies;
    view->replyBlock = [&](const std::string& text) { replies.push_back(text); };
    view->stamp = 6;
    view->setTouchDelegate(delegate);
    view->setYMViewWith(LoadDataModel::measuredRow(full));
    window->addSubview(view);
    driver->settle();
    EXPECT_EQ(replies, std::vector<std::string>{"好"});

    // A name opens its person; a comment line outside its names asks to answer it.
    driver->tapAt(view->ymFavourArray().front()->convertPoint({4, 5}, nullptr));
    const auto comment = view->ymTextArray().front();
    driver->tapAt(comment->convertPoint({4, 5}, nullptr));
    driver->tapAt(comment->convertPoint({200, 5}, nullptr));
    ASSERT_TRUE(driver->tap(view->userHeaderImage));
    // The head tap adds no call, and the view passes no cell view with the name taps, so
    // lastCellIndex stays null.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"name 7", "name 31", "answer 6 0"}));
    EXPECT_EQ(delegate->lastCellIndex, nullptr);

    // Copying the post text copies it raw; a comment's copy copies nothing.
    ui::Pasteboard::general().clear();
    ASSERT_TRUE(driver->longPress(comment));
    ASSERT_TRUE(driver->tap("MenuView/Button'复制'"));
    EXPECT_FALSE(ui::Pasteboard::general().string());
    ASSERT_TRUE(driver->longPress(view->ymShuoshuoArray().front()));
    ASSERT_TRUE(driver->tap("MenuView/Button'复制'"));
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("今天[em:1:]开运动会"));
}

} // namespace
} // namespace circle_test
