// The post cell's layout: the frames of each form of a post at 320 and 375 points, the row
// never shorter than the cell's lowest view, the audience and time texts.

#include "platform/foundation/DateFormat.h"
#include "platform/ui/Label.h"
#include "post_cell_fixture.h"

#include <cmath>
#include <functional>
#include <map>

namespace circle_test {
namespace {

// Each value picks which extras showForm adds to the body; BeyondLimit carries praise and a
// comment and also has islessLimit cleared.
enum class Form { Plain, OnePictureOwn, FourPictures, PraiseOnly, CommentsOnly, Both, BeyondLimit };

// Used only to label failures; the final return is reached only for a value outside the listed
// ones.
const char* nameOf(Form form) {
    switch (form) {
    case Form::Plain:
        return "plain";
    case Form::OnePictureOwn:
        return "one picture, own";
    case Form::FourPictures:
        return "four pictures";
    case Form::PraiseOnly:
        return "praise";
    case Form::CommentsOnly:
        return "comments";
    case Form::Both:
        return "praise and comments";
    case Form::BeyondLimit:
        return "beyond the limit";
    }
    return "";
}

class PostCellLayoutTest : public PostCellTest {
protected:
    // OnePictureOwn is posted by "100", the fixture's user, which is why only its expected frames
    // give the delete controls a size. Every other form is posted by "201".
    std::shared_ptr<YMTableViewCell> showForm(Form form) {
        WFMessageBody b = body("12", form == Form::OnePictureOwn ? "100" : "201");
        if (form == Form::OnePictureOwn) addPictures(b, 1);
        if (form == Form::FourPictures) addPictures(b, 4);
        if (form == Form::PraiseOnly || form == Form::Both || form == Form::BeyondLimit) addPraise(b);
        if (form == Form::CommentsOnly || form == Form::Both || form == Form::BeyondLimit) addComment(b);
        auto data = LoadDataModel::measuredRow(b);
        // Set after measuredRow so it overrides whatever the builder chose, while the measured
        // heights stay as they were.
        if (form == Form::BeyondLimit) data->islessLimit = false;
        return show(data);
    }

    // front() needs at least one post text view and one praise view, which every configured cell
    // in these forms has. Pictures and comments are keyed by index, e.g. "picture3", and "line"
    // appears only when the cell has a separator.
    static std::map<std::string, ui::Rect> framesOf(const YMTableViewCell& cell) {
        std::map<std::string, ui::Rect> frames = {
            {"text", cell.ymShuoshuoArray().front()->frame()},
            {"praise", cell.ymFavourArray().front()->frame()},
            {"canSee", cell.canSee->frame()},
            {"lbOfTime", cell.lbOfTime->frame()},
            {"favourBtn", cell.favourBtn->frame()},
            {"replyBtn", cell.replyBtn->frame()},
            {"repeatBtn", cell.repeatBtn->frame()},
            {"zanbg", cell.zanbg->frame()},
            {"favourImage", cell.favourImage->frame()},
            {"replyImageView", cell.replyImageView->frame()},
            {"deleteImg", cell.deleteImg->frame()},
            {"deleteLbl", cell.deleteLbl->frame()},
            {"deleteBtn", cell.deleteBtn->frame()},
            {"head", cell.userHeaderImage->frame()},
        };
        for (std::size_t i = 0; i < cell.imageArray().size(); ++i)
            frames["picture" + std::to_string(i)] = cell.imageArray()[i]->frame();
        for (std::size_t i = 0; i < cell.ymTextArray().size(); ++i)
            frames["comment" + std::to_string(i)] = cell.ymTextArray()[i]->frame();
        if (cell.line()) frames["line"] = cell.line()->frame();
        return frames;
    }
};

// The frames each form must have, by the cell's measures (text one line, T = 24; one praise
// line, F = 24; one comment line of 24); at 375 points s = 1.171875, so 10s = 11.71875 and a
// picture is 91.40625 wide.
TEST_F(PostCellLayoutTest, FramesOfEachFormAt320And375) {
    using R = ui::Rect;
    // Only the names listed for a case are checked; frames left out of a case are not compared.
    struct Case {
        Form form;
        double screen;
        std::vector<std::pair<const char*, R>> frames;
    };
    // Worked numbers: at 320 the plain text starts at y 42 and is 24 tall, so canSee starts at 66.
    // With four pictures the second row is at 69 + 78 + 5 = 152, and canSee is at 152 + 78 + 9 =
    // 239. At 375 the horizontal gap scales to 5s = 5.859375, so picture1 x = 68.71875 + 91.40625
    // + 5.859375 = 165.984375. The vertical gap stays 5, so picture3 y = 69 + 91.40625 + 5 =
    // 165.40625.
    const std::vector<Case> cases = {
        {Form::Plain,
         320,
         {{"head", R{10, 15, 45, 45}},
          {"text", R{67, 42, 245, 24}},
          {"canSee", R{67, 66, 200, 18}},
          {"lbOfTime", R{67, 88, 50, 18}},
          {"favourBtn", R{196, 79, 50, 30}},
          {"replyBtn", R{251.5, 89, 48, 19}},
          {"repeatBtn", R{196, 89, 98, 19}},
          {"zanbg", R{65, 112, 0, 0}},
          {"praise", R{85, 122, 215, 0}},
          {"favourImage", R{69, 125, 0, 0}},
          {"replyImageView", R{65, -118, 0, 0}},
          {"deleteBtn", R{0, 0, 0, 0}},
          {"deleteImg", R{0, 0, 0, 0}}}},
        {Form::Plain,
         375,
         {{"head", R{11.71875, 15, 45, 45}},
          {"text", R{68.71875, 42, 300, 24}},
          {"canSee", R{68.71875, 66, 200, 18}},
          {"favourBtn", R{251, 79, 50, 30}},
          {"replyBtn", R{306.5, 89, 48, 19}},
          {"repeatBtn", R{251, 89, 98, 19}},
          {"zanbg", R{66.71875, 112, 0, 0}},
          {"praise", R{86.71875, 122, 268.28125, 0}},
          {"replyImageView", R{65, -131.40625, 0, 0}}}},
        {Form::OnePictureOwn,
         320,
         {{"picture0", R{67, 69, 78, 78}},
          {"canSee", R{67, 156, 200, 18}},
          {"lbOfTime", R{67, 178, 50, 18}},
          {"favourBtn", R{196, 169, 50, 30}},
          {"deleteImg", R{117, 182.2, 15, 13}},
          {"deleteLbl", R{130, 178, 30, 18}},
          {"deleteBtn", R{117, 178, 48, 19}},
          {"zanbg", R{65, 202, 0, 0}},
          {"praise", R{85, 212, 215, 0}}}},
        {Form::OnePictureOwn,
         375,
         {{"picture0", R{68.71875, 69, 91.40625, 91.40625}},
          {"canSee", R{68.71875, 169.40625, 200, 18}},
          {"favourBtn", R{251, 182.40625, 50, 30}},
          {"deleteImg", R{118.71875, 195.60625, 15, 13}},
          {"deleteLbl", R{131.71875, 191.40625, 30, 18}},
          {"deleteBtn", R{118.71875, 191.40625, 48, 19}},
          {"zanbg", R{66.71875, 215.40625, 0, 0}}}},
        {Form::FourPictures,
         320,
         {{"picture0", R{67, 69, 78, 78}},
          {"picture1", R{150, 69, 78, 78}},
          {"picture2", R{233, 69, 78, 78}},
          {"picture3", R{67, 152, 78, 78}},
          {"canSee", R{67, 239, 200, 18}},
          {"zanbg", R{65, 288, 0, 0}}}},
        {Form::FourPictures,
         375,
         {{"picture1", R{165.984375, 69, 91.40625, 91.40625}},
          {"picture2", R{263.25, 69, 91.40625, 91.40625}},
          {"picture3", R{68.71875, 165.40625, 91.40625, 91.40625}},
          {"canSee", R{68.71875, 265.8125, 200, 18}},
          {"zanbg", R{66.71875, 314.8125, 0, 0}}}},
        {Form::PraiseOnly,
         320,
         {{"zanbg", R{65, 112, 235, 31}},
          {"praise", R{85, 122, 215, 24}},
          {"favourImage", R{69, 125, 15, 13}},
          {"replyImageView", R{65, -118, 0, 0}},
          {"favourBtn", R{196, 79, 50, 30}}}},
        {Form::PraiseOnly,
         375,
         {{"zanbg", R{66.71875, 112, 288.28125, 31}},
          {"praise", R{86.71875, 122, 268.28125, 24}},
          {"favourImage", R{70.71875, 125, 15, 13}}}},
        {Form::CommentsOnly,
         320,
         {{"comment0", R{70, 123, 225, 24}},
          {"replyImageView", R{65, 122, 235, 26}},
          {"lbOfTime", R{67, 88, 50, 18}},
          {"favourBtn", R{196, 88, 48, 19}},
          {"replyBtn", R{251.5, 88, 48, 19}},
          {"zanbg", R{65, 112, 0, 0}}}},
        {Form::CommentsOnly,
         375,
         {{"comment0", R{71.71875, 123, 278.28125, 24}},
          {"replyImageView", R{66.71875, 121.266667, 288.28125, 26}},
          {"favourBtn", R{251, 88, 48, 19}}}},
        {Form::Both,
         320,
         {{"comment0", R{70, 155, 225, 24}},
          {"replyImageView", R{65, 122, 235, 58}},
          {"zanbg", R{65, 112, 235, 31}},
          {"praise", R{85, 122, 215, 24}},
          {"line", R{0, 24, 235, 0.5}}}},
        {Form::Both,
         375,
         {{"comment0", R{71.71875, 155, 278.28125, 24}},
          {"replyImageView", R{66.71875, 121.266667, 288.28125, 58}},
          {"line", R{0, 24, 288.28125, 0.5}}}},
        // 30 points more below the text for the praise and the comments; the audience line,
        // the time and the actions stay under the text.
        {Form::BeyondLimit,
         320,
         {{"praise", R{85, 152, 215, 24}},
          {"zanbg", R{65, 142, 235, 31}},
          {"comment0", R{70, 185, 225, 24}},
          {"replyImageView", R{65, 152, 235, 58}},
          {"canSee", R{67, 66, 200, 18}},
          {"lbOfTime", R{67, 88, 50, 18}}}},
        {Form::BeyondLimit,
         375,
         {{"praise", R{86.71875, 152, 268.28125, 24}},
          {"comment0", R{71.71875, 185, 278.28125, 24}},
          {"replyImageView", R{66.71875, 151.266667, 288.28125, 58}}}},
    };
    // Each case opens a fresh window of its width and 568 points tall, then shows a new cell in
    // it.
    for (const Case& c : cases) {
        openWindow({c.screen, 568});
        const auto cell = showForm(c.form);
        const auto frames = framesOf(*cell);
        for (const auto& [name, expected] : c.frames) {
            SCOPED_TRACE(foundation::format("%@ at %@: %@", nameOf(c.form), c.screen, name));
            const auto found = frames.find(name);
            // An ASSERT failure returns from the whole test body, so the remaining cases are
            // skipped rather than only this one.
            ASSERT_NE(found, frames.end());
            const ui::Rect got = found->second;
            // The 1e-4 tolerance covers fractional frames at 375, which are written here to at
            // most six decimals, such as 121.266667.
            EXPECT_NEAR(got.x(), expected.x(), 1e-4);
            EXPECT_NEAR(got.y(), expected.y(), 1e-4);
            EXPECT_NEAR(got.width(), expected.width(), 1e-4);
            EXPECT_NEAR(got.height(), expected.height(), 1e-4);
        }
        // The separator only with praise and comments.
        EXPECT_EQ(cell->line() != nullptr, c.form == Form::Both || c.form == Form::BeyondLimit)
            << nameOf(c.form);
    }
}

// BeyondLimit is left out of this check. Each form is shown at both widths in a new window, and
// the row height from heightForRow must reach the bottom of every visible view.
TEST_F(PostCellLayoutTest, TheRowHoldsTheLowestView) {
    for (const double screen : {320.0, 375.0})
        for (const Form form : {Form::Plain, Form::OnePictureOwn, Form::FourPictures, Form::PraiseOnly,
                                Form::CommentsOnly, Form::Both}) {
            openWindow({screen, 568});
            const auto cell = showForm(form);
            double lowest = 0;
            // Looks only at direct subviews of the view it is given, converting each one's bounds
            // into cell coordinates. It does not descend further.
            const std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
                for (const auto& sub : v.subviews()) {
                    // Hidden views do not count, and the content view itself is skipped.
                    if (sub->isHidden() || sub.get() == cell->contentView().get()) continue;
                    lowest = std::max(lowest, sub->convertRect(sub->bounds(), cell.get()).maxY());
                }
            };
            walk(*cell->contentView());
            // The three buttons are counted by their own frames' bottoms as well.
            for (const auto& button : {cell->favourBtn, cell->replyBtn, cell->deleteBtn})
                lowest = std::max(lowest, button->frame().maxY());
            // tempData is the row the cell was configured with, so the limit is the same height
            // show() gave the frame.
            EXPECT_LE(lowest, YMTableViewCell::heightForRow(*cell->tempData()) + 1e-4)
                << nameOf(form) << " at " << screen;
        }
}

TEST_F(PostCellLayoutTest, NamesTextsAndPraiseMarks) {
    // Another's post shows its stored name; an own post the name the user has now.
    auto other = show(LoadDataModel::measuredRow(body("1", "201")));
    EXPECT_EQ(other->userNameLbl->currentTitle(), "静静");
    // The head image's tag carries the poster uid as a number, here 201.
    EXPECT_EQ(other->userHeaderImage->tag(), 201);
    auto ownBody = body("2", "100");
    ownBody.posterNick = "旧的我";
    ownBody.isFavour = true;
    auto own = show(LoadDataModel::measuredRow(ownBody));
    // An own post shows the user's current nickname "我", not the stored "旧的我".
    EXPECT_EQ(own->userNameLbl->currentTitle(), "我");
    // isFavour true gives "已赞" and favour-5.png; the other post, false by default, gives "赞" and
    // favour-4.png.
    EXPECT_EQ(own->favourLbl->text(), "已赞");
    EXPECT_EQ(own->favourImg->image()->name(), "favour-5.png");
    EXPECT_EQ(other->favourLbl->text(), "赞");
    EXPECT_EQ(other->favourImg->image()->name(), "favour-4.png");
    // The default postRange "1,2" maps to the same text it gets in AudienceTexts.
    EXPECT_EQ(other->canSee->text(), "教师、家长可见");

    // Configured again for another post, the cell keeps no view of the first.
    auto four = body("3");
    addPictures(four, 4);
    addComment(four);
    addComment(four, "王老师", "7", "辛苦了");
    // The same cell is reconfigured: four pictures and two comments give arrays of 4 and 2. A
    // later plain body empties both arrays.
    other->setYMViewWith(LoadDataModel::measuredRow(four));
    EXPECT_EQ(other->imageArray().size(), 4u);
    EXPECT_EQ(other->ymTextArray().size(), 2u);
    other->setYMViewWith(LoadDataModel::measuredRow(body("4")));
    EXPECT_TRUE(other->imageArray().empty());
    EXPECT_TRUE(other->ymTextArray().empty());
    // Counts WFTextView subviews to show the old comment views were also taken out of the content
    // view, not just dropped from the arrays.
    std::size_t texts = 0;
    for (const auto& sub : other->contentView()->subviews())
        texts += std::dynamic_pointer_cast<WFTextView>(sub) != nullptr;
    EXPECT_EQ(texts, 2u); // the post text and the (empty) praise line
}

// Codes 4, 1 and 2 map to 学生, 家长 and 教师. Any order, with or without surrounding brackets, gives
// the same text, always in the order student, teacher, parent. For example "4,1" gives "学生、家长可见".
// Any other string gives "自己可见".
TEST_F(PostCellLayoutTest, AudienceTexts) {
    const std::pair<std::vector<const char*>, const char*> groups[] = {
        {{"4", "[4]"}, "学生可见"},
        {{"1", "[1]"}, "家长可见"},
        {{"2", "[2]"}, "教师可见"},
        {{"1,4", "4,1", "[1,4]", "[4,1]"}, "学生、家长可见"},
        {{"2,4", "4,2", "[2,4]", "[4,2]"}, "学生、教师可见"},
        {{"1,2", "2,1", "[1,2]", "[2,1]"}, "教师、家长可见"},
        {{"1,2,4", "1,4,2", "2,1,4", "2,4,1", "4,1,2", "4,2,1", "[1,2,4]", "[1,4,2]", "[2,1,4]", "[2,4,1]",
          "[4,1,2]", "[4,2,1]"},
         "学生、教师、家长可见"},
        // Compared exactly: blanks, repeats, other codes, half brackets and nothing are the
        // poster's own.
        {{"", "1, 2", " 4", "4 ", "1,1", "3", "1,2,4,1", "[4", "4]", "[[4]]", "[]", ",", "4,", ",4", "1;2",
          "12", "１"},
         "自己可见"},
    };
    // postRange is static, so these run without any cell.
    for (const auto& [codes, text] : groups)
        for (const char* code : codes)
            EXPECT_EQ(YMTableViewCell::postRange(code), text) << "\"" << code << "\"";
}

// Now is fixed at 2015-09-01 12:00 in Shanghai. 30 s earlier gives "刚刚", 45 minutes gives "45分钟前",
// 3 hours gives "3小时前", the previous day at 10:00 gives "昨天", and 12 days gives "12天前". A time one
// hour ahead also gives "刚刚". Only exact "yyyy-MM-dd HH:mm:ss" strings with valid fields give any
// text; everything else gives "".
TEST_F(PostCellLayoutTest, TimeTexts) {
    foundation::setDefaultTimeZone("Asia/Shanghai");
    foundation::setCurrentDateForTesting(
        *foundation::parseDate("2015-09-01 12:00:00", "yyyy-MM-dd HH:mm:ss"));
    const std::pair<const char*, const char*> cases[] = {
        {"2015-09-01 11:59:30", "刚刚"},
        {"2015-09-01 11:15:00", "45分钟前"},
        {"2015-09-01 09:00:00", "3小时前"},
        {"2015-08-31 10:00:00", "昨天"},
        {"2015-08-20 12:00:00", "12天前"},
        {"2015-09-01 13:00:00", "刚刚"},
        {"2015/09/01 11:00:00", ""},
        {"2015-09-01 11:00", ""},
        {"", ""},
        {"not a time", ""},
        {"2015-13-45 99:00:00", ""},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(YMTableViewCell::timetext(time), text) << time;
    // A post with a time that does not parse shows no time.
    auto b = body();
    b.posterTime = "yesterday";
    // The cell shows an empty time label when the stored time does not parse.
    EXPECT_EQ(show(LoadDataModel::measuredRow(b))->lbOfTime->text(), "");
}

} // namespace
} // namespace circle_test
