/*
 * Checks how user-type badges are drawn: UserTypeView placing labels from a type's bits, the
 * contacts cell redrawing them at each layout, and the group table badging its rows. Each test
 * finds badges as Label subviews tagged 9999 and compares them as Badge values. By these cases bit
 * 1 gives 家, bit 2 gives 教 and bit 4 gives 学, and a type of zero, empty text, text without digits
 * or a missing type draws nothing. One UserTypeView is redrawn across cases, so each call must
 * replace the badges before it.
 */
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/UserTypeView.h"
#include "contacts/groupTableView.h"
#include "contacts_fixture.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace school;

namespace {

using contacts_test::ContactsTest;
using foundation::Value;
using school::UserTypeView;

// A badge as the tests compare it.
struct Badge {
    std::string text;
    ui::Rect frame;
    double fontSize = 0;
    double cornerRadius = 0;
    bool operator==(const Badge&) const = default;
};

// Lets gtest print a Badge in a failed EXPECT_EQ as its text, origin, size, font size and radius.
std::ostream& operator<<(std::ostream& out, const Badge& b) {
    return out << b.text << " " << b.frame.x() << "," << b.frame.y() << " " << b.frame.width() << "x"
               << b.frame.height() << " font " << b.fontSize << " radius " << b.cornerRadius;
}

// Takes only direct subviews that are Labels tagged 9999, in subview order, so the expected
// vectors list badges in the order they were added and nested labels are never counted.
std::vector<Badge> badgesIn(const ui::View& view) {
    std::vector<Badge> out;
    for (const auto& subview : view.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(subview); label && label->tag() == 9999)
            out.push_back({label->text(), label->frame(), label->font().size, label->cornerRadius()});
    return out;
}

TEST(UserTypeBadge, FramesFontsAndCornersByTypeWidthIndexAndDirection) {
    // Worked from the cases: appended, the first badge starts at x + w + 5 (100 + 18 + 5 = 123)
    // and each next one 23 further on; leftwards, the first starts at x − 23 (77) and each next
    // one 23 further back; an index moves them all 15 to the left (123 to 108, 77 to 62).
    const struct {
        const char* name;
        Value type;
        double x, w;
        bool hasIndex, isAppend;
        std::vector<Badge> badges;
    } cases[] = {
        {"0", 0, 100, 18, false, true, {}},
        {"empty text", "", 100, 18, false, true, {}},
        {"no digits", "x", 100, 18, false, true, {}},
        {"missing", Value(), 100, 18, false, true, {}},
        {"3 appended",
         "3",
         100,
         18,
         false,
         true,
         {{"家", {123, 7, 18, 18}, 13, 5}, {"教", {146, 7, 18, 18}, 13, 5}}},
        {"3 appended, index",
         "3",
         100,
         18,
         true,
         true,
         {{"家", {108, 7, 18, 18}, 13, 5}, {"教", {131, 7, 18, 18}, 13, 5}}},
        {"3 leftwards",
         "3",
         100,
         18,
         false,
         false,
         {{"家", {77, 7, 18, 18}, 13, 5}, {"教", {54, 7, 18, 18}, 13, 5}}},
        {"3 leftwards, index",
         "3",
         100,
         18,
         true,
         false,
         {{"家", {62, 7, 18, 18}, 13, 5}, {"教", {39, 7, 18, 18}, 13, 5}}},
        {"7",
         7,
         100,
         18,
         false,
         true,
         {{"家", {123, 7, 18, 18}, 13, 5}, {"教", {146, 7, 18, 18}, 13, 5}, {"学", {169, 7, 18, 18}, 13, 5}}},
        {"12: bit 8 ignored", "12", 100, 18, false, true, {{"学", {123, 7, 18, 18}, 13, 5}}},
        {"width 17.9", "2", 0, 17.9, false, true, {{"教", {22.9, 7, 17.9, 18}, 11, 4}}},
    };
    auto view = UserTypeView::userTypeView();
    for (const auto& c : cases) {
        // The y (7) and the height of the size (18) become each badge's y and height. A width of
        // 17.9, below 18, gives font 11 and radius 4 instead of 13 and 5.
        auto drawn = view->initViewWithOriginX(c.x, 7, {c.w, 18}, c.type, c.hasIndex, c.isAppend);
        EXPECT_EQ(drawn, view) << c.name;
        // Each redraw replaces the badges before it.
        EXPECT_EQ(badgesIn(*view), c.badges) << c.name;
    }
    EXPECT_EQ(view->frame(), ui::Rect()) << "the view keeps its empty frame";
    EXPECT_EQ(view->backgroundColor(), ui::Color::gray());

    // The front subview is the one badge left by the last case; with clipping on, its corner
    // radius shows on the blue fill.
    auto badge = std::dynamic_pointer_cast<ui::Label>(view->subviews().front());
    EXPECT_EQ(badge->backgroundColor(), ui::Color::rgb(0, 160, 233));
    EXPECT_EQ(badge->textColor(), ui::Color::white());
    EXPECT_TRUE(badge->clipsToBounds());
}

// Adding the one shared view to the second cell takes it out of the first. The second draw (type
// 4) leaves a single 学 at 10 + 18 + 5 = 33.
TEST_F(ContactsTest, TheOneBadgeViewShowsInTheLastCellThatDrewIt) {
    ui::TableViewCell first, second;
    auto view = UserTypeView::userTypeView();
    first.contentView()->addSubview(view->initViewWithOriginX(10, 10, {18, 18}, "1", false, true));
    second.contentView()->addSubview(view->initViewWithOriginX(10, 10, {18, 18}, "4", false, true));
    EXPECT_EQ(view->superview(), second.contentView().get());
    EXPECT_TRUE(first.contentView()->subviews().empty());
    EXPECT_EQ(badgesIn(*view), (std::vector<Badge>{{"学", {33, 10, 18, 18}, 13, 5}}));
}

TEST_F(ContactsTest, TheContactsCellDrawsTheBadgesOfItsCurrentTypeAtEachLayout) {
    // In a 320-wide cell the first badge sits at 292, or at 277 with an index, and each next one
    // is 23 further left, with font 12.
    auto cell = std::make_shared<school::ContactsTableViewCell>("row");
    cell->setFrame({0, 0, 320, 55});
    const struct {
        const char* name;
        Value type;
        bool hasIndex;
        std::vector<Badge> badges;
    } cases[] = {
        {"7 with index",
         "7",
         true,
         {{"家", {277, 18, 18, 18}, 12, 5},
          {"教", {254, 18, 18, 18}, 12, 5},
          {"学", {231, 18, 18, 18}, 12, 5}}},
        {"7 without index",
         "7",
         false,
         {{"家", {292, 18, 18, 18}, 12, 5},
          {"教", {269, 18, 18, 18}, 12, 5},
          {"学", {246, 18, 18, 18}, 12, 5}}},
        {"another type replaces them", "4", true, {{"学", {277, 18, 18, 18}, 12, 5}}},
        {"none", Value(), true, {}},
    };
    for (const auto& c : cases) {
        // Badges are checked only after layoutIfNeeded, and a new type (4 after 7) leaves nothing
        // of the old one.
        cell->setTypeStr(c.type);
        cell->setHasIndex(c.hasIndex);
        cell->layoutIfNeeded();
        EXPECT_EQ(badgesIn(*cell->contentView()), c.badges) << c.name;
        // Laid out again: the same badges, not twice as many.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        EXPECT_EQ(badgesIn(*cell->contentView()), c.badges) << c.name << ", again";
    }
    // Reuse forgets the type of the row before.
    cell->setTypeStr("2");
    cell->prepareForReuse();
    cell->layoutIfNeeded();
    EXPECT_TRUE(badgesIn(*cell->contentView()).empty());
}

// Types 1, "2" and 4 badge their rows with 家, 教 and 学, while the two groups of type 3 get a badge
// with empty text. Every badge sits at 280,15 with font 14 and radius 3.
TEST_F(ContactsTest, GroupTableBadgesOnlySingleRolesAndLoadsOtherGroupsPictures) {
    auto table = school::groupTableView::initWithFrame({0, 0, 320, 300});
    window->addSubview(table);
    auto group = [](const char* name, Value type, Value icon) {
        return Value::object({{"name", name}, {"type", std::move(type)}, {"icon", std::move(icon)}});
    };
    table->setGroupList(Value::array({group("家长群", 1, Value::null()), group("教师群", "2", "pic/g2"),
                                      group("学生群", 4, Value::null()), group("混合群", 3, "pic/g3"),
                                      group("无图群", 3, Value::null())}));
    driver->settle();

    const struct {
        int row;
        std::vector<Badge> badges;
    } cases[] = {
        {0, {{"家", {280, 15, 18, 18}, 14, 3}}}, {1, {{"教", {280, 15, 18, 18}, 14, 3}}},
        {2, {{"学", {280, 15, 18, 18}, 14, 3}}}, {3, {{"", {280, 15, 18, 18}, 14, 3}}},
        {4, {{"", {280, 15, 18, 18}, 14, 3}}},
    };
    for (const auto& c : cases) {
        auto cell = table->cellForRowAtIndexPath({0, c.row});
        ASSERT_TRUE(cell) << c.row;
        EXPECT_EQ(badgesIn(*cell->contentView()), c.badges) << c.row;
        EXPECT_EQ(cell->textLabel()->font().size, 18);
    }

    // Only the group of several roles with a picture of its own asks the file server; the
    // others keep the group picture, drawn at 30 by 30.
    ASSERT_TRUE(picturesArrived());
    // The path requested is the group's icon with a "/" put in front.
    EXPECT_EQ(files.paths(), std::vector<std::string>{"/pic/g3"});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->imageView()->image()->size(), (ui::Size{30, 30}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->imageView()->image()->size(), (ui::Size{30, 30}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->imageView()->image()->size(), (ui::Size{30, 30}));

    // A reused row of type 4 shown again as type 2 shows only the badge of type 2.
    const auto before = table->visibleCells();
    table->setGroupList(Value::array({group("教师群", 2, Value::null())}));
    table->reloadData();
    driver->settle();
    auto reused = table->cellForRowAtIndexPath({0, 0});
    EXPECT_NE(std::find(before.begin(), before.end(), reused), before.end());
    EXPECT_EQ(badgesIn(*reused->contentView()), (std::vector<Badge>{{"教", {280, 15, 18, 18}, 14, 3}}));
}

} // namespace
