// The post layout data: shown texts, clickable ranges and heights of a post, its praise line,
// its comments and its pictures, measured with the fixed metrics at two screen widths.

#include "circle/WFTextView.h"
#include "circle/YMTextData.h"
#include "tests/support/circle_fixture.h"

using namespace school;

namespace circle_test {
namespace {

// Builds a text of `times` copies of `piece`. With "好" and a per-line count, it gives a post text
// of an exact number of full lines.
std::string repeated(const char* piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The third field is always "c-1" and the uid defaults to "7". Tests that compare only shown forms
// and ranges therefore set just the commenter, the answered name and the text.
WFReplyBody reply(std::string user, std::string answered, std::string info, std::string uid = "7") {
    return {std::move(user), std::move(uid), "c-1", std::move(answered), std::move(info)};
}

class PostLayoutDataTest : public CircleTest {
protected:
    // Every measure below reads the body stored by setMessageBody. A body changed in place is
    // handed back through setMessageBody before measuring again, as the loop and the empty-text
    // check do.
    std::shared_ptr<YMTextData> layout(const WFMessageBody& body) {
        auto data = YMTextData::create();
        data->setMessageBody(body);
        return data;
    }
};

TEST_F(PostLayoutDataTest, PostTextHeightsFoldAtFourLines) {
    // CJK characters 14 wide: 17 to a line of 245 (screen 320), 21 to one of 300 (375).
    struct Case {
        double screen;
        int lines;
        // Folded heights stop at four lines of 24, which is 96. Unfolded heights are lines × 24;
        // for example, 10 lines give 240.
        float folded;
        float unfolded;
    };
    const Case cases[] = {
        {320, 1, 24, 24}, {320, 4, 96, 96}, {320, 5, 96, 120}, {320, 10, 96, 240},
        {375, 1, 24, 24}, {375, 4, 96, 96}, {375, 5, 96, 120}, {375, 10, 96, 240},
    };
    for (const Case& c : cases) {
        openWindow({c.screen, 667});
        // These counts come from the widths in the comment above: 245 / 14 = 17.5 gives 17, and
        // 300 / 14 ≈ 21.4 gives 21.
        const int perLine = c.screen == 320 ? 17 : 21;
        WFMessageBody body;
        body.posterContent = repeated("好", perLine * c.lines);
        auto data = layout(body);
        // In every case, including a single line, the flag is expected false before the first
        // measure and true after it.
        EXPECT_FALSE(data->islessLimit);
        EXPECT_EQ(data->calculateShuoshuoHeightWithWidth(static_cast<float>(c.screen), false), c.folded)
            << c.screen << " " << c.lines;
        EXPECT_TRUE(data->islessLimit);
        EXPECT_EQ(data->calculateShuoshuoHeightWithWidth(static_cast<float>(c.screen), true), c.unfolded)
            << c.screen << " " << c.lines;
        // One character more is one line more.
        data->messageBody().posterContent += "好";
        data->setMessageBody(data->messageBody());
        // Exact full lines plus one character start a new line of 24. For example, at 320 with 4
        // lines, 68 + 1 characters give 96 + 24 = 120.
        EXPECT_EQ(data->calculateShuoshuoHeightWithWidth(static_cast<float>(c.screen), true),
                  c.unfolded + 24);
    }
}

TEST_F(PostLayoutDataTest, PostTextShownFormAndRanges) {
    WFMessageBody body;
    body.posterContent = "[em:2:]电话13812345678见www.school.cn";
    auto data = layout(body);
    EXPECT_EQ(data->calculateShuoshuoHeightWithWidth(320, true), 24); // 229 of 245
    EXPECT_EQ(data->completionShuoshuo, " 电话13812345678见www.school.cn");
    // Ranges are "{location, length}" strings in the shown text. The token became one blank, so
    // the number starts after " 电话" at 3. The link starts at 3 + 11 + 1 ("见") = 15 and is 13 long.
    EXPECT_EQ(data->attributedDataShuoshuo,
              (MatchedItems{{"{3, 11}", "13812345678"}, {"{15, 13}", "www.school.cn"}}));
    // Empty text: no height, no ranges.
    data->messageBody().posterContent.clear();
    data->setMessageBody(data->messageBody());
    // An empty text measures 0 and leaves attributedDataShuoshuo empty.
    EXPECT_EQ(data->calculateShuoshuoHeightWithWidth(320, true), 0);
    EXPECT_TRUE(data->attributedDataShuoshuo.empty());
}

TEST_F(PostLayoutDataTest, PraiseLineAndItsNames) {
    for (const double screen : {320.0, 375.0}) {
        openWindow({screen, 667});
        WFMessageBody body;
        // A praiser without a name shows nothing and opens nothing.
        *body.posterFavour = {"A", "BB"};
        *body.posterFavourInfo = {{"A", "11", "", "3"}, {"", "22", "", "3"}, {"BB", "33", "", "3"}};
        *body.favourUidArray = {"11", "22", "33"};
        auto data = layout(body);
        EXPECT_EQ(data->calculateFavourHeightWithWidth(static_cast<float>(screen)), 24);
        EXPECT_EQ(data->showFavour, "A、BB");
        EXPECT_EQ(data->completionFavour, "A、BB");
        // "A" sits at 0, the separator "、" at 1, and "BB" at 2 for two units.
        EXPECT_EQ(data->attributedDataFavour, (MatchedItems{{"{0, 1}", "A"}, {"{2, 2}", "BB"}}));
        EXPECT_EQ(data->favourUidArray, (std::vector<std::string>{"11", "33"}));
    }
    // Two lines of names at 215: seven names of "好好" and their separators, 280.
    WFMessageBody many;
    // Seven names of two CJK characters plus six separators give 7 × 28 + 6 × 14 = 280. That
    // exceeds one line of 215, so there are two lines of 24, which is 48.
    for (int i = 0; i < 7; ++i) {
        many.posterFavour->push_back("好好");
        many.favourUidArray->push_back(std::to_string(i));
    }
    openWindow({320, 568});
    EXPECT_EQ(layout(many)->calculateFavourHeightWithWidth(320), 48);
    // No praisers: an empty line and no height; no list at all: nothing touched.
    EXPECT_EQ(layout(WFMessageBody{})->calculateFavourHeightWithWidth(320), 0);
    WFMessageBody none;
    none.posterFavour.reset();
    auto data = layout(none);
    // This value is preset so that the next check can show the measure writes nothing when the
    // praiser list is absent.
    data->showFavour = "kept";
    EXPECT_EQ(data->calculateFavourHeightWithWidth(320), 0);
    EXPECT_EQ(data->showFavour, "kept");
}

TEST_F(PostLayoutDataTest, TheNamesOfThePraiseLineOpenTheirOwnPraisers) {
    WFMessageBody body;
    *body.posterFavour = {"A", "BB"};
    *body.posterFavourInfo = {{"A", "11", "", "3"}, {"", "22", "", "3"}, {"BB", "33", "", "3"}};
    *body.favourUidArray = {"11", "22", "33"};
    auto data = layout(body);
    // The measured height becomes the view's frame height, so the names are laid out the way the
    // data measured them.
    const float height = data->calculateFavourHeightWithWidth(320);
    // Records each uid the view asks to open, in call order.
    struct Opened : DetailViewControllerDelegate {
        void changeGoToPersonWithUid(const std::string& uid) override { people.push_back(uid); }
        std::vector<std::string> people;
    };
    auto opened = std::make_shared<Opened>();
    auto view = WFTextView::initWithFrame({50, 100, 215, height});
    view->setDetailDelegate(opened);
    view->setAttributedData(data->attributedDataFavour);
    view->setIsFold(false);
    view->setIsDraw(true);
    // These are the uids with "22" already dropped: the second shown name "BB" maps to "33".
    view->setFavourUidArr(data->favourUidArray);
    // Whole-text taps are off, so only taps on a name reach the delegate.
    view->setCanClickAll(false);
    view->setOldString(data->showFavour, data->completionFavour);
    window->addSubview(view);
    // An x offset of 30 falls inside "BB". At the widths the view tests give, "BB" starts after
    // "A" (8.75) and "、" (14), at 22.75.
    driver->tapAt({50 + 30, 105}); // "BB"
    driver->tapAt({50 + 4, 105});  // "A"
    EXPECT_EQ(opened->people, (std::vector<std::string>{"33", "11"}));
}

TEST_F(PostLayoutDataTest, CommentLinesTheirRangesAndHeights) {
    // Lines of 225 at 320: 16 CJK characters.
    WFMessageBody body;
    *body.posterReplies = {
        reply("A", "B", "hi"),
        reply("A", "", repeated("好", 20)),
        reply("A", "", "13812345678 www.a.cn"),
        // A name holding a token: its range is that of its shown form.
        reply("[em:1:]小明", "B", "[em:2:]"),
    };
    auto data = layout(body);
    // The token in the fourth name becomes one blank, so " 小明" spans {0, 3}. "回复" follows it, and
    // "B" lands at 5. Comments without an answered name get only the commenter's range.
    EXPECT_EQ(data->defineAttrData, (std::vector<std::vector<std::string>>{
                                        {"{0, 1}", "{3, 1}"}, {"{0, 1}"}, {"{0, 1}"}, {"{0, 3}", "{5, 1}"}}));
    // Lines hold 16 CJK characters, so the 20-character comment takes two lines. One line is 29,
    // and each further line adds 24 (29 + 24 = 53).
    EXPECT_EQ(data->calculateReplyHeightWithWidth(320), 29 + 53 + 29 + 29);
    // A comment with an answered name reads "name回复answered:text"; one without reads "name:text".
    // Tokens become single blanks.
    EXPECT_EQ(data->completionReplySource,
              (std::vector<std::string>{"A回复B:hi", "A:" + repeated("好", 20), "A:13812345678 www.a.cn",
                                        " 小明回复B: "}));
    ASSERT_EQ(data->attributedDataReply.size(), 4u);
    EXPECT_EQ(data->attributedDataReply[0], (MatchedItems{{"{0, 1}", "A"}, {"{3, 1}", "B"}}));
    EXPECT_EQ(data->attributedDataReply[1], (MatchedItems{{"{0, 1}", "A"}}));
    // Numbers, then links, then names.
    EXPECT_EQ(data->attributedDataReply[2],
              (MatchedItems{{"{2, 11}", "13812345678"}, {"{14, 8}", "www.a.cn"}, {"{0, 1}", "A"}}));
    EXPECT_EQ(data->attributedDataReply[3], (MatchedItems{{"{0, 3}", " 小明"}, {"{5, 1}", "B"}}));

    // Measuring again without clearing appends: callers clear both lists first.
    data->calculateReplyHeightWithWidth(320);
    EXPECT_EQ(data->completionReplySource.size(), 8u);
    // A post without replies measures 0.
    EXPECT_EQ(layout(WFMessageBody{})->calculateReplyHeightWithWidth(320), 0);
}

TEST_F(PostLayoutDataTest, PictureGridRowsOfThree) {
    struct Case {
        double screen;
        std::size_t pictures;
        float height;
    };
    // Pictures go in rows of three. At 320 each added row adds 88 and at 375 it adds 101.40625,
    // and in both cases the first row is 8 more than that.
    for (const Case& c : {Case{320, 1, 96}, Case{320, 3, 96}, Case{320, 4, 184}, Case{320, 7, 272},
                          Case{375, 1, 109.40625f}, Case{375, 4, 210.8125f}, Case{375, 7, 312.21875f}}) {
        openWindow({c.screen, 667});
        WFMessageBody body;
        for (std::size_t i = 0; i < c.pictures; ++i)
            body.posterPostImage->push_back(std::string("key-") + std::to_string(i));
        auto data = layout(body);
        // The grid height is not set by setMessageBody; it is measured only by this call.
        data->calculateShowImageHeight();
        EXPECT_EQ(data->showImageHeight, c.height) << c.screen << " " << c.pictures;
        EXPECT_TRUE(data->showImageArray);
    }
    // Without pictures: no grid, and the height stays as it was.
    auto data = layout(WFMessageBody{});
    // The 5 is preset so the checks can show that measuring a picture-less post's replies leaves
    // showImageHeight as it was.
    data->showImageHeight = 5;
    data->calculateReplyHeightWithWidth(320);
    EXPECT_FALSE(data->showImageArray);
    EXPECT_EQ(data->showImageHeight, 5);
}

} // namespace
} // namespace circle_test
