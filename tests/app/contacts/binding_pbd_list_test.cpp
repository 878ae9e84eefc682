// The contacts side's list of bound students: the session's records in letter sections, the
// names it gives, its index, its sheet and its empty state.

#include "binding_fixture.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "contacts/PBDStuListViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/RosterListViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace binding_test {
namespace {

// Each test here puts its records into the session and then opens a PBDStuListViewController on
// them.
class BoundListTest : public BindingFixture {
protected:
    // The records are written into the session's bindStuArray before the screen is made, so the
    // screen reads them when it opens; an empty vector gives an empty array, which is the empty
    // state.
    std::shared_ptr<PBDStuListViewController> openList(std::vector<Value> records) {
        user->identity().bindStuArray = Value(foundation::Array(std::move(records)));
        return open(std::make_shared<PBDStuListViewController>());
    }
    // Reads each section's names in row order by scrolling each row into view before asking for
    // its cell.
    std::vector<std::vector<std::string>> sectionNames(PBDStuListViewController& screen) {
        std::vector<std::vector<std::string>> out;
        auto& table = *screen.table();
        for (int s = 0; s < table.numberOfSections(); ++s) {
            std::vector<std::string> rows;
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                table.scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::None, false);
                auto cell =
                    std::dynamic_pointer_cast<ContactsTableViewCell>(table.cellForRowAtIndexPath({s, r}));
                // A row that gives no ContactsTableViewCell is recorded as "?", so the comparison
                // fails instead of dereferencing null.
                rows.push_back(cell ? cell->nameLabel->text() : "?");
            }
            out.push_back(rows);
        }
        return out;
    }
    // Returns the section the screen chooses for an index title; the last argument is 0 in every
    // call, so only the title changes.
    int indexed(PBDStuListViewController& screen, const char* title) {
        return screen.sectionForSectionIndexTitle(*screen.table(), title, 0);
    }
};

// The six records hold an empty xm, a missing xm, two equal names, a digit-led name and a
// Latin-led one; the expected layout puts "Tom刘" and "1班" under "#", the equal pair under C and
// the two given names under N.
TEST_F(BoundListTest, StudentsInLetterSectionsWithAnonymousEqualAndDigitLedNames) {
    auto screen =
        openList({student(1, "陈悦"), Value::object({{"uid", 2}, {"xm", ""}}), Value::object({{"uid", 3}}),
                  student(4, "陈悦"), student(5, "1班"), student(6, "Tom刘")});
    EXPECT_EQ(screen->title(), "我绑定的学生");
    // The letters of the sections hold only the three that occur, with "#" first, while the index
    // bar lists "#" last.
    EXPECT_EQ(screen->sections().indexLetters, (std::vector<std::string>{"#", "C", "N"}));
    EXPECT_EQ(sectionNames(*screen),
              (std::vector<std::vector<std::string>>{{"Tom刘", "1班"}, {"陈悦", "陈悦"}, {"匿名", "匿名"}}));
    // The name given stands in the session's records from now on.
    EXPECT_EQ(user->identity().bindStuArray[1]["xm"], Value("匿名"));
    // The records for uid 2 and uid 3 are rewritten in the session itself, not only on screen.
    EXPECT_EQ(user->identity().bindStuArray[2]["xm"], Value("匿名"));
    // The record for uid 4 puts "icon-s" into chatPersonIconDic under the key "4", so opening the
    // list also fills the icon map from the records.
    EXPECT_EQ(user->contacts().chatPersonIconDic["4"], Value("icon-s"));

    // The index lists every letter, "#" last, and "#" still reaches its section.
    const auto titles = screen->sectionIndexTitlesForTableView(*screen->table());
    // The index shows the roster list's full fixed set of titles, not just the three letters
    // present.
    EXPECT_EQ(titles, RosterListViewController::indexTitles());
    EXPECT_EQ(titles.back(), "#");
    // "#" stands last in the bar yet still leads to section 0, where the "#" names are.
    EXPECT_EQ(indexed(*screen, "#"), 0);
    // Once there are records, no empty-state picture is made.
    EXPECT_FALSE(screen->emptyState().imageView());

    // Lines: top on a section's first row, short between rows, long under the last.
    auto first =
        std::dynamic_pointer_cast<ContactsTableViewCell>(screen->table()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->topLine->isHidden());
    EXPECT_FALSE(first->shortBottomLine->isHidden());
    EXPECT_TRUE(first->longBottomLine->isHidden());
}

// A title with no section of its own goes to the section the last lookup found, and that memory
// outlasts the screen that set it.
TEST_F(BoundListTest, AnIndexTitleWithoutASectionGoesToTheRememberedOneOnlyWhenThisListHasIt) {
    auto longer = openList({student(5, "1班"), student(1, "陈悦"), student(2, "牛牛")});
    // No lookup has happened yet, so "Q" falls back to section 0.
    EXPECT_EQ(indexed(*longer, "Q"), 0) << "at first the first section";
    EXPECT_EQ(indexed(*longer, "N"), 2);
    // "N" found section 2 just before, so "Q" goes there too.
    EXPECT_EQ(indexed(*longer, "Q"), 2);
    // The stack goes back to its root so the next list opens as a fresh screen.
    stack->popToRootViewController(false);
    settle();

    auto shorter = openList({student(1, "陈悦"), student(2, "牛牛")});
    // The remembered section 2 does not exist in this two-section list, so the last section, 1, is
    // used.
    EXPECT_EQ(indexed(*shorter, "Q"), 1) << "section 2 is the earlier list's: this one's last";
    EXPECT_EQ(indexed(*shorter, "C"), 0);
    // "C" found section 0, which now replaces the remembered section.
    EXPECT_EQ(indexed(*shorter, "Q"), 0);
}

// Each case names a sheet button and what it opens; every case opens a fresh list with one student
// whose uid, 202301020001, does not fit in 32 bits.
TEST_F(BoundListTest, TheSheetOpensTheCardOrTheTeachersAndItsCancelNothing) {
    const struct {
        const char* button;
        const char* opens;
    } cases[] = {{"学生的个人信息", "card"}, {"学生的教师信息", "teachers"}, {"取消", "nothing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto screen = openList({student(202301020001, "陈悦")});
        // Tapping the row shows a sheet that is attached to the window, not to the screen's view.
        ASSERT_TRUE(driver->tap(screen->table()->cellForRowAtIndexPath({0, 0})));
        auto sheet = screen->sheet();
        ASSERT_TRUE(sheet && sheet->isVisible());
        EXPECT_EQ(sheet->superview(), window.get());
        EXPECT_EQ(sheet->actionSheetStyle(), ui::ActionSheetStyle::BlackTranslucent);
        // Every button on the sheet has a red title, the cancel button included.
        for (const auto& button : sheet->buttons())
            EXPECT_EQ(button->currentTitleColor(), ui::Color::red());
        // The driver looks buttons up by their title in single quotes.
        ASSERT_TRUE(driver->tap("'" + std::string(c.button) + "'"));
        settle();
        auto top = stack->topViewController();
        if (std::string(c.opens) == "card") {
            auto card = std::dynamic_pointer_cast<PersonDetailViewController>(top);
            ASSERT_TRUE(card);
            // The card receives the numeric uid as the string "202301020001".
            EXPECT_EQ(card->uid(), "202301020001");
        } else if (std::string(c.opens) == "teachers") {
            auto teachers = std::dynamic_pointer_cast<stuTeacherListViewController>(top);
            ASSERT_TRUE(teachers);
            EXPECT_EQ(teachers->gpid(), "202301020001");
            // The teachers list is pushed with the bottom bar hidden.
            EXPECT_TRUE(teachers->hidesBottomBarWhenPushed());
        } else {
            // Cancel leaves the list on top and pushes nothing.
            EXPECT_EQ(top, screen);
        }
        // Going back to the root gives the next case a clean stack.
        stack->popToRootViewController(false);
        settle();
    }
}

// With no records there are no sections and no index, and the empty state shows its picture and
// its prompt text.
TEST_F(BoundListTest, NoStudentsShowThePictureAndNoIndex) {
    auto screen = openList({});
    EXPECT_EQ(screen->table()->numberOfSections(), 0);
    EXPECT_TRUE(screen->sectionIndexTitlesForTableView(*screen->table()).empty());
    ASSERT_TRUE(screen->emptyState().imageView());
    EXPECT_EQ(screen->emptyState().imageView()->image()->name(), "Chat_mychild.png");
    EXPECT_TRUE(driver->exists("'快与你的孩子绑定吧'"));
}

} // namespace
} // namespace binding_test
