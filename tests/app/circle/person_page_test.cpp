// One person's posts: day badges, row heights, the rows the cache gives, opening a post and the
// person, and how the wait indicator ends when there is nothing to show.

#include "circle/EmoticonLabel.h"
#include "circle/SCircleTableViewCell.h"
#include "circle/STTableViewCell.h"
#include "circle_pages_fixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"

#include <tuple>

namespace circle_pages_test {
namespace {

// Opens person pages, fills the post cache, and reads the date badges off the table's cells.
class PersonPageTest : public CirclePagesTest {
protected:
    // Takes the uid and the number 2, titles the page "静静", and pushes it, so the page loads as
    // soon as it is shown.
    std::shared_ptr<PersonInfoViewController> open(const std::string& uid = "10102") {
        auto page = PersonInfoViewController::initWithUID(uid, Value(2));
        page->setTitleNmae("静静");
        push(page);
        return page;
    }
    // Stores each item in the current cache, which an offline page shows as its rows.
    void cache(const std::vector<Value>& items) {
        auto cache = CircleCache::current();
        for (const auto& item : items)
            cache.storePersonPost(item);
    }
    // The day and month texts of a row as shown ("-" for a hidden badge).
    std::string badgeOf(PersonInfoViewController& page, int row) {
        // Picture rows and text rows are different cell classes with differently named month
        // labels, so both casts are tried.
        auto cell = page.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        std::shared_ptr<ui::Label> day, month;
        if (auto pictures = std::dynamic_pointer_cast<SCircleTableViewCell>(cell)) {
            day = pictures->dayLabel;
            month = pictures->monthLabel;
        } else if (auto text = std::dynamic_pointer_cast<STTableViewCell>(cell)) {
            day = text->dayLabel;
            month = text->monthlabel;
        }
        if (!day) return "no cell";
        // A hidden day with a visible month is reported as its own string, so a half-hidden badge
        // fails the test.
        if (day->isHidden()) return month->isHidden() ? "-" : "month shown alone";
        return day->text() + "|" + month->text();
    }
};

// Dates are compared whole, not by 24-hour spans. One second before midnight on the 9th is still
// "昨天". 2025-03-10 shares today's month and day, yet gets "10". Empty or unparsable times give
// empty texts.
TEST_F(PersonPageTest, BadgesCompareWholeDates) {
    struct Case {
        const char* time;
        const char* day;
        const char* month;
    };
    // Today is 10 March 2026.
    const Case cases[] = {{"2026-03-10 08:00:00", "今天", ""},
                          {"2026-03-09 23:59:59", "昨天", ""},
                          {"2026-03-03 09:00:00", "03", "三月"},
                          {"2026-02-15 09:00:00", "15", "二月"},
                          {"2025-03-10 08:00:00", "10", "三月"},
                          {"2025-03-09 08:00:00", "09", "三月"},
                          {"2026-12-01 08:00:00", "01", "十二月"},
                          {"", "", ""},
                          {"yesterday", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const auto badge = PersonInfoViewController::frdlyDay(c.time);
        EXPECT_EQ(badge.day, c.day);
        EXPECT_EQ(badge.month, c.month);
    }
}

// Row 1 is on the same day as row 0, so its badge is hidden. Row 4 matches row 3's month and day
// but not its year, so it shows its own.
TEST_F(PersonPageTest, PostsOfOneDayShareTheFirstRowsBadge) {
    offline();
    cache({personItem(4, "2026-03-03 18:00:00"), personItem(3, "2026-03-03 09:00:00", 2),
           personItem(2, "2026-03-02 09:00:00"), personItem(1, "2026-02-15 09:00:00", 1),
           // Same month and day a year before the row above it: a badge of its own.
           personItem(0, "2025-02-15 09:00:00")});
    auto page = open();
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(badgeOf(*page, 0), "03|三月");
    EXPECT_EQ(badgeOf(*page, 1), "-");
    EXPECT_EQ(badgeOf(*page, 2), "02|三月");
    EXPECT_EQ(badgeOf(*page, 3), "15|二月");
    EXPECT_EQ(badgeOf(*page, 4), "15|二月");
    // Rows with pictures are picture rows showing the count; the others text rows.
    auto pictures =
        std::dynamic_pointer_cast<SCircleTableViewCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
    // The index pair is section 0, row 1, which is post 3 with two pictures.
    ASSERT_TRUE(pictures);
    // Settling lets the cell finish filling before its labels are read.
    driver->settle();
    EXPECT_EQ(pictures->picCount->text(), "共2张");
    EXPECT_EQ(pictures->content->text(), "post 3");
    // With rows present, the empty text is not attached to any view.
    EXPECT_FALSE(page->noDataLabel()->superview());
    EXPECT_TRUE(logged(PersonInfoViewController::kLoadedLog));
}

// Text rows step by 15 past 25 and past 50: 25 gives 50, 25.5 gives 65, 50 gives 65, 50.5 gives
// 80. Picture rows are 80 whatever the text.
TEST_F(PersonPageTest, RowHeightsFollowTheUnfoldedText) {
    struct Case {
        float unfolded;
        bool picture;
        double height;
    };
    const Case cases[] = {{25.0f, false, 50}, {25.5f, false, 65}, {50.0f, false, 65},
                          {50.5f, false, 80}, {10.0f, true, 80},  {200.0f, true, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unfolded);
        YMTextData row;
        WFMessageBody body;
        // One picture entry is enough to make the row a picture row.
        if (c.picture) body.posterPostImage->push_back(std::string("pic"));
        row.setMessageBody(body);
        row.unFoldShuoHeight = c.unfolded;
        EXPECT_DOUBLE_EQ(PersonInfoViewController::rowHeight(row), c.height);
    }
}

// Offline, the own head picture still opens the personal centre. Another person's shows the
// unreachable toast and opens nothing until networkStatus becomes 2.
TEST_F(PersonPageTest, HeadPictureOpensTheOwnCentreOfflineAndOthersOnlyOnline) {
    offline();
    auto own = open(user->identity().uid);
    own->clickHeadImg();
    EXPECT_EQ(screens->last(), "personalCentre()");

    // Clears the screen log, so the later checks see only calls made after this point.
    screens->clear();
    auto other = open("10102");
    other->clickHeadImg();
    EXPECT_TRUE(screens->calls().empty());
    EXPECT_EQ(toasts(*window), std::vector<std::string>{"无法连接到服务器"});

    user->connection().networkStatus = 2;
    other->clickHeadImg();
    EXPECT_EQ(screens->last(), "personCard(10102)");
}

// With nothing cached and no network, the page shows the empty text inside the table and drops the
// wait indicator. It sends no request and stays in its first-load state.
TEST_F(PersonPageTest, EmptyCacheOfflineShowsTheEmptyTextAndEndsTheWait) {
    offline();
    auto page = open();
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->noDataLabel()->superview(), page->tableView().get());
    EXPECT_TRUE(driver->exists("'这个人太懒啦，还没有任何动态'"));
    EXPECT_FALSE(driver->exists("ProgressHUD"));
    // Offline the first fetch waits for a later rebuild.
    EXPECT_TRUE(page->isFirstLoad());
    EXPECT_TRUE(http->bodies(kLookBlogPath).empty());
}

// Here a request does go out, and its answer alone ends the wait with the empty text.
TEST_F(PersonPageTest, EmptyServerAnswerEndsTheWait) {
    answers[kLookBlogPath] = circleAnswer(5);
    auto page = open();
    settle();
    ASSERT_FALSE(http->bodies(kLookBlogPath).empty());
    EXPECT_FALSE(driver->exists("ProgressHUD"));
    EXPECT_TRUE(driver->exists("'这个人太懒啦，还没有任何动态'"));
}

// One post from the server replaces the rows. Today's badge has an empty month, the header takes
// the title set by open(), and the first load is over.
TEST_F(PersonPageTest, ServerPostsReplaceTheRowsAndTheHeader) {
    answers[kLookBlogPath] = Value::object(
        {{"err", 0},
         {"data",
          Value::object({{"list", Value::array({personItem(7, "2026-03-10 08:00:00", 0, "新的一天")})}})}});
    auto page = open();
    settle();
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(badgeOf(*page, 0), "今天|");
    EXPECT_EQ(page->headerView()->nameLb->text(), "静静");
    EXPECT_FALSE(page->isFirstLoad());
}

// Offline, a row tap stays on the page and shows the toast. The thumbnail path pushes the detail
// anyway.
TEST_F(PersonPageTest, RowTapOpensTheDetailOfThatPostOnlyOnline) {
    offline();
    cache({personItem(2, "2026-03-09 09:00:00"), personItem(1, "2026-03-08 09:00:00", 1)});
    auto page = open();
    page->tableView()->tapRowAtIndexPath({0, 0});
    settle();
    EXPECT_EQ(stack->topViewController(), page);
    EXPECT_EQ(toasts(*window), std::vector<std::string>{"无法连接到服务器"});

    // The thumbnails open the post without asking for the network.
    page->showBolgDetailWith(ui::IndexPath::forRow(1, 0));
    settle();
    auto detail = std::dynamic_pointer_cast<DetailViewController>(stack->topViewController());
    ASSERT_TRUE(detail);
    // The detail shows the page's own row object for index 1, not a copy with the same contents.
    EXPECT_EQ(detail->shuoshuo(), page->myTabelDataArray()[1]);
    EXPECT_EQ(detail->shuoshuo()->messageBody().postId, "1");
}

// On the own page, the cover comes from the session. The day labels fit beside the month and the
// text, and the emoticon token is drawn as a picture.
TEST_F(PersonPageTest, TheOwnPageShowsTheOwnCoverWholeDayBadgesAndDrawnEmoticons) {
    offline();
    user->setCoverImag("cover-own");
    auto cache = CircleCache::current();
    // Each tuple gives an id, a time and a content, stored as one post.
    for (const auto& [id, time, content] :
         std::vector<std::tuple<int, std::string, std::string>>{{3, "2026-03-10 08:00:00", "好[em:5:]"},
                                                                {2, "2026-03-09 08:00:00", "昨天的"},
                                                                {1, "2026-03-03 08:00:00", "三号的"}}) {
        Value item = personItem(id, time, 0, content);
        item.set("uid", Value(10101));
        item.set("topIcon", Value(""));
        cache.storePersonPost(item);
    }
    // The openers of a person give no cover: the own page takes the session's.
    auto own = open(user->identity().uid);
    EXPECT_EQ(own->coverImgUrl(), "cover-own");
    ASSERT_EQ(own->tableView()->numberOfRowsInSection(0), 3);
    driver->settle();

    // "今天" and "昨天" show whole, where a day of the month leaves the month its room.
    for (int row : {0, 1, 2}) {
        // For every row, the day label is not truncated and ends before the content begins. When
        // there is a month, it ends before the month too.
        auto cell =
            std::dynamic_pointer_cast<STTableViewCell>(own->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        SCOPED_TRACE(cell->dayLabel->text());
        EXPECT_FALSE(cell->dayLabel->layoutForBounds().truncated);
        EXPECT_LE(cell->dayLabel->frame().maxX(), cell->content()->frame().x());
        if (!cell->monthlabel->text().empty()) {
            EXPECT_LE(cell->dayLabel->frame().maxX(), cell->monthlabel->frame().x());
        }
    }

    // The emoticon is its picture, not its token.
    auto text = std::dynamic_pointer_cast<STTableViewCell>(own->tableView()->cellForRowAtIndexPath({0, 0}));
    // The token is replaced by a single space in the label's text.
    EXPECT_EQ(text->content()->text(), "好 ");
    // A snapshot at scale 2, so the drawn face covers more pixels.
    const auto drawn = ui::Renderer::snapshot(*text->content(), 2.0)->toImage();
    int face = 0;
    // Counts pixels that are high in red and green and low in blue. More than 20 of them show that
    // a picture was drawn in place of the token.
    for (int y = 0; y < drawn->pixelHeight(); ++y)
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            const auto c = drawn->pixelAt(x, y);
            if (c.r > 0.9 && c.g > 0.6 && c.b < 0.4) ++face;
        }
    EXPECT_GT(face, 20);

    // Another person's page keeps what its opener gave.
    auto other = open("10102");
    EXPECT_EQ(other->coverImgUrl(), "");
}

// At scale 1: one picture is a 58 square. Two are 28-wide halves with a gap of 2. Three are a tall
// left half and two stacked squares. Four or more fill a 2 x 2 grid listed column by column, so
// nine still give four frames.
TEST(TimelineCells, ThumbnailFramesByPictureCount) {
    using R = ui::Rect;
    struct Case {
        std::size_t n;
        std::vector<R> frames;
    };
    const Case cases[] = {
        {1, {R(0, 0, 58, 58)}},
        {2, {R(0, 0, 28, 58), R(30, 0, 28, 58)}},
        {3, {R(0, 0, 28, 58), R(30, 0, 28, 28), R(30, 30, 28, 28)}},
        {4, {R(0, 0, 28, 28), R(0, 30, 28, 28), R(30, 0, 28, 28), R(30, 30, 28, 28)}},
        {9, {R(0, 0, 28, 28), R(0, 30, 28, 28), R(30, 0, 28, 28), R(30, 30, 28, 28)}},
    };
    // Scaling by 375 / 320 = 1.171875 makes the 58 square 58 x 1.171875 = 67.96875.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(SCircleTableViewCell::thumbnailFrames(c.n, 1.0), c.frames);
    }
    // On a screen 375 wide a single thumbnail is 67.96875 square.
    EXPECT_EQ(SCircleTableViewCell::thumbnailFrames(1, 375 / 320.0),
              std::vector<R>{R(0, 0, 67.96875, 67.96875)});
}

// Picture cells cap the measured height at 45, so 100 gives 45 and 40 stays 40. Text cells add 16
// and jump to 62 past 55: 40 + 16 = 56 gives 62, while 39 + 16 = 55 stays 55.
TEST(TimelineCells, TextHeightsAreCapped) {
    struct Case {
        double measured;
        float picture; // SCircleTableViewCell
        float text;    // STTableViewCell: measured + 16, past 55 it is 62
    };
    const Case cases[] = {
        {100.0, 45.0f, 62.0f}, {40.0, 40.0f, 62.0f}, {39.0, 39.0f, 55.0f}, {12.0, 12.0f, 28.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measured);
        EXPECT_FLOAT_EQ(SCircleTableViewCell::capTextHeight(c.measured), c.picture);
        EXPECT_FLOAT_EQ(STTableViewCell::capTextHeight(c.measured), c.text);
    }
}

// Nine pictures show four thumbnails, the count "共9张", and text within the content limit. A tap on
// the thumbnails pushes the detail and logs it.
TEST_F(PersonPageTest, NinePicturesShowFourThumbnailsAndTheCount) {
    offline();
    cache({personItem(1, "2026-03-08 09:00:00", 9)});
    auto page = open();
    auto cell =
        std::dynamic_pointer_cast<SCircleTableViewCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    driver->settle();
    EXPECT_EQ(cell->picCount->text(), "共9张");
    EXPECT_EQ(cell->imageBtn->subviews().size(), 4u);
    EXPECT_LE(cell->content->frame().height(), SCircleTableViewCell::kContentLimit);
    // The thumbnails open the post.
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(cell->imageBtn)));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<DetailViewController>(stack->topViewController()));
    EXPECT_TRUE(logged(SCircleTableViewCell::kDetailLog));
}

} // namespace
} // namespace circle_pages_test
