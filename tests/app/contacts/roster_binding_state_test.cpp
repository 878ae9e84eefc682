// The binding state page: the guardians of one student, fetched once per screen, with its
// heading, its empty state and where a row leads.

#include "contacts/BindingStateViewController.h"
#include "platform/ui/Screen.h"
#include "roster_fixture.h"

namespace roster_test {
namespace {

using school::BindingStateViewController;

// The same path keys the canned answer and the hold, count and body lookups on the fake transport.
const char* const kBindingStatePath = "/v2/get_guardian_info";

class BindingStateTest : public RosterFixture {
protected:
    // This uid is also the first guardian row's uid in RowsHeadingAndWhereATapLeads.
    BindingStateTest() { user->identity().uid = "10101"; } // a guardian, looking at the child's page
    // The empty state counts only when the text is visible and the picture sits directly in the
    // table.
    bool showsEmptyState(const BindingStateViewController& screen) {
        return driver->exists(std::string("'") + BindingStateViewController::kEmptyText + "'") &&
               screen.emptyState().imageView() &&
               screen.emptyState().imageView()->superview() == screen.table().get();
    }
};

TEST_F(BindingStateTest, WhatEachAnswerLeavesOnTheScreen) {
    struct Case {
        const char* name;
        bool online;
        Value answer; // nothing: a transport failure
        bool table;
        bool empty;
    };
    // A successful answer whose list is empty.
    const Value none = Value::object({{"err", 0}, {"info", Value::object({{"list", Value::array({})}})}});
    // An "err" of 5, an empty list and a transport failure all leave a table showing the empty
    // state. Any other code or a null list leaves neither, and offline sends nothing at all.
    const std::vector<Case> cases{
        {"none (5)", true, Value::object({{"err", 5}}), true, true},
        {"an empty list", true, none, true, true},
        {"a transport failure", true, Value(), true, true},
        {"another code", true, Value::object({{"err", 1}}), false, false},
        {"a null list", true, Value::object({{"err", 0}, {"info", Value::object({{"list", Value::null()}})}}),
         false, false},
        {"offline", false, none, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the record of earlier cases so the count below sees only this case's request.
        http->clearRequests();
        user->connection().networkStatus = c.online ? 2 : 0;
        answers[kBindingStatePath] = c.answer;
        // Holding the answer lets the test see the HUD while the request is still open.
        http->hold(kBindingStatePath);
        auto screen = open(BindingStateViewController::initWithStuID(Value("10201"), "刘小洋"));
        // The HUD appears only when a request is actually sent.
        EXPECT_EQ(screen->HUD() != nullptr, c.online);
        http->release();
        settle();
        EXPECT_EQ(http->count(kBindingStatePath), c.online ? 1u : 0u);
        EXPECT_EQ(screen->HUD(), nullptr);
        EXPECT_EQ(screen->table() != nullptr, c.table);
        EXPECT_EQ(showsEmptyState(*screen), c.empty);
        // No case raises an alert.
        EXPECT_FALSE(driver->hasAlert());
        close();
    }
}

TEST_F(BindingStateTest, RowsHeadingAndWhereATapLeads) {
    // One uid is a number and the other a string; both rows are expected to load.
    answers[kBindingStatePath] = Value::object(
        {{"err", 0},
         {"info",
          Value::object(
              {{"list",
                Value::array(
                    {Value::object({{"uid", 10101}, {"xm", "刘洋"}, {"relation", "父亲"}, {"icon", "i1"}}),
                     Value::object(
                         {{"uid", "10121"}, {"xm", "周敏"}, {"relation", "母亲"}, {"icon", "i2"}})})}})}});
    auto screen = open(BindingStateViewController::initWithStuID(Value(10201), "刘小洋"));
    settle();
    EXPECT_EQ(screen->title(), "学生家长");
    EXPECT_TRUE(driver->exists("'刘小洋的绑定家长'"));
    EXPECT_FALSE(showsEmptyState(*screen));
    // Both guardians are kept on the user, and each name is saved to the plist keyed by uid as
    // text.
    EXPECT_EQ(user->contacts().stuParentList.size(), 2u);
    EXPECT_EQ(readPlist(user->paths().UidXmInfoDicPath)["10121"], Value("周敏"));
    // The row's title is the relation and its detail is the name.
    auto first = std::dynamic_pointer_cast<ContTableViewCell>(screen->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLab->text(), "父亲");
    EXPECT_EQ(first->detailLab->text(), "刘洋");
    EXPECT_TRUE(anyLogContains("bindingState--"));

    // A row opens its person (the seam opens the personal centre for the own id).
    auto& screens = recordScreens();
    ASSERT_TRUE(driver->tap(first));
    settle();
    ASSERT_TRUE(driver->tap(screen->table()->cellForRowAtIndexPath({0, 1})));
    settle();
    // Both taps, including the one on the user's own id, go through the recorded person-card seam.
    // The second expectation checks that the last one opened on the chat stack.
    EXPECT_EQ(screens.calls(), (std::vector<std::string>{"personCard(10101)", "personCard(10121)"}));
    EXPECT_EQ(screens.openings().back().nav.lock(), stack);
}

TEST_F(BindingStateTest, TheStudentIdGoesAsANumberAndAnEmptyNameHeadsTheList) {
    answers[kBindingStatePath] = Value::object({{"err", 5}});
    // A text id and a numeric id both go out as the number 1234, next to the session's ssid.
    for (const Value& id : {Value("1234"), Value(1234)}) {
        auto screen = open(BindingStateViewController::initWithStuID(id, ""));
        settle();
        EXPECT_EQ(http->bodies(kBindingStatePath).back(),
                  Value::object({{"ssid", "ssid-of-the-session"}, {"uid", 1234}}));
        // The heading is the name followed by "的绑定家长", so an empty name leaves just the suffix.
        EXPECT_EQ(screen->headerText(), "的绑定家长");
        close();
    }
}

TEST_F(BindingStateTest, TheEmptyPictureScalesWithTheScreensWidth) {
    answers[kBindingStatePath] = Value::object({{"err", 5}});
    for (const double width : {320.0, 375.0}) {
        // Only the width changes; the height stays at 667.
        ui::Screen::main().setSize({width, 667});
        auto screen = open(BindingStateViewController::initWithStuID(Value(10201), "刘小洋"));
        settle();
        ASSERT_TRUE(screen->emptyState().imageView());
        // The picture is 161 points square at 320 wide and scales with width. At 375 the side is
        // 161 * 375 / 320 = 188.671875, centred on x = 187.5 and y = 119 * 375 / 320 = 139.453125.
        const double side = 161 * width / 320;
        EXPECT_EQ(screen->emptyState().imageView()->frame(),
                  (ui::Rect{width / 2 - side / 2, 119 * width / 320 - side / 2, side, side}));
        close();
    }
}

} // namespace
} // namespace roster_test
