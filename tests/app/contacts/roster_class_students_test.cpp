// A class's students: the load when the screen is made, the rows stored under the class the
// answer names, answers that add but never delete, and the teacher's choice of a student.

#include "common/widgets/ContactsTableViewCell.h"
#include "contacts/BindingStateViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/classListViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "roster_fixture.h"

namespace roster_test {
namespace {

using school::BindingStateViewController;
using school::classListViewController;
using school::ContactsTableViewCell;

// The same path keys the answer, the hold and the recorded request bodies.
const char* const kClassStudentsPath = "/v2/GetStudentsByClass";

Value student(int uid, const char* xm) {
    return Value::object({{"uid", uid}, {"xm", xm}, {"status", 1}, {"icon", "icon-s"}});
}
// The class id inside "data" decides where the rows are stored, whatever class was asked for.
Value studentsOf(int classId, Value list) {
    return Value::object({{"err", 0}, {"data", Value::object({{"id", classId}, {"list", std::move(list)}})}});
}

class ClassStudentsTest : public RosterFixture {
protected:
    ClassStudentsTest() {
        // With utype "2" a row tap raises the action sheet, as ATeachersChoiceOfAStudent shows.
        user->identity().uid = "10002";
        user->identity().utype = Value("2");
    }
    // Flattens the sections in display order, so the expected lists are in sorted order.
    std::vector<std::string> names(const classListViewController& screen) {
        std::vector<std::string> out;
        for (const auto& group : screen.listArray())
            for (const Value& record : group)
                out.push_back(record["xm"].stringValue());
        return out;
    }
    // The empty state counts only when the label sits directly in the table.
    bool showsEmptyState(const classListViewController& screen) {
        return screen.noMessageLable() && screen.noMessageLable()->superview() == screen.listtable().get();
    }
    std::shared_ptr<classListViewController> openClass(const std::string& id) {
        return open(classListViewController::initWithClassID(id));
    }
};

TEST_F(ClassStudentsTest, TheListLoadsWhenTheScreenIsMade) {
    answers[kClassStudentsPath] =
        studentsOf(101, Value::array({student(10301, "刘小洋"), student(10302, "陈悦")}));
    http->hold(kClassStudentsPath);
    // The request goes out from the initializer itself, before the screen is pushed.
    auto screen = classListViewController::initWithClassID("101");
    // Not pushed yet: the request is already on its way, the wait over the empty table.
    ASSERT_EQ(http->bodies(kClassStudentsPath).size(), 1u);
    EXPECT_EQ(http->bodies(kClassStudentsPath)[0],
              Value::object({{"ssid", "ssid-of-the-session"}, {"data", Value::object({{"id", 101}})}}));
    ASSERT_TRUE(screen->HUD());
    EXPECT_EQ(screen->HUD()->superview(), screen->listtable().get());
    EXPECT_EQ(screen->title(), "班级学生");

    open(screen);
    http->release();
    settle();
    EXPECT_EQ(screen->HUD(), nullptr);
    // Sorted by initial: "陈悦" (C) comes before "刘小洋" (L).
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"陈悦", "刘小洋"}));
    // The name goes into the user's uid-to-name dictionary and the icon into the chat icon plist.
    EXPECT_EQ(user->contacts().UidXmInfoDic["10302"], Value("陈悦"));
    EXPECT_EQ(readPlist(user->paths().chatPersonIconPath)["10301"], Value("icon-s"));
    auto cell =
        std::dynamic_pointer_cast<ContactsTableViewCell>(screen->listtable()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), classListViewController::kCellIdentifier);
    EXPECT_EQ(cell->nameLabel->text(), "陈悦");
    // An empty `typeStr` means the cell shows no badge.
    EXPECT_EQ(cell->typeStr(), Value()) << "no badge";
}

TEST_F(ClassStudentsTest, RowsStandUnderTheClassTheAnswerNamesAndAreNeverDeleted) {
    // Asked for 101, the answer names 102: stored there, and 101 shows nothing.
    answers[kClassStudentsPath] = studentsOf(102, Value::array({student(10301, "刘小洋")}));
    auto asked = openClass("101");
    settle();
    EXPECT_TRUE(names(*asked).empty());
    EXPECT_TRUE(showsEmptyState(*asked));
    close();
    // Offline, opening class 102 sends no request, so only rows already stored for 102 are shown.
    user->connection().networkStatus = 0;
    EXPECT_EQ(names(*openClass("102")), std::vector<std::string>{"刘小洋"});
    close();

    // 101's own answer names the same student: the student moves to 101; a student the
    // answer leaves out stays listed.
    user->connection().networkStatus = 2;
    (void)user->db->run("INSERT INTO ClassStuList (classId,uid,xm) VALUES (101,10309,'王小明')");
    answers[kClassStudentsPath] = studentsOf(101, Value::array({student(10301, "刘小洋")}));
    auto second = openClass("101");
    settle();
    // "刘小洋" (L) sorts before "王小明" (W). The inserted student stays, because an answer never
    // removes a row.
    EXPECT_EQ(names(*second), (std::vector<std::string>{"刘小洋", "王小明"}));
    close();
    user->connection().networkStatus = 0;
    // Moving 10301 under 101 left nothing stored for 102.
    EXPECT_TRUE(names(*openClass("102")).empty());
}

TEST_F(ClassStudentsTest, AnswersThatLeaveTheListAsItWas) {
    struct Case {
        const char* name;
        bool cached;
        Value answer; // nothing: a transport failure
        bool emptyAfter;
        bool logged;
    };
    // A successful answer that has no "list" at all.
    const Value noList = Value::object({{"err", 0}, {"data", Value::object({{"id", 101}})}});
    // Stored rows survive every case. The empty state is drawn only when nothing is stored and the
    // answer is "err" 5 or a transport failure. Only a missing list writes `kNoListLog`.
    const std::vector<Case> cases{
        {"no list, cached", true, noList, false, true},
        // The screen stays as it was: the empty state is not drawn either.
        {"no list, nothing cached", false, noList, false, true},
        {"none (5), cached", true, Value::object({{"err", 5}}), false, false},
        {"none (5), nothing cached", false, Value::object({{"err", 5}}), true, false},
        {"a failure, nothing cached", false, Value(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)user->db->run("DELETE FROM ClassStuList");
        if (c.cached)
            classListViewController::insertDataWithclassID(Value(101), Value(10301), Value("刘小洋"),
                                                           Value(1), Value("icon-s"));
        {
            // Cleared under the fixture's `logMutex`, so `logged` below sees only this case's
            // lines.
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        answers[kClassStudentsPath] = c.answer;
        auto screen = openClass("101");
        settle();
        EXPECT_EQ(screen->HUD(), nullptr);
        EXPECT_EQ(names(*screen), c.cached ? std::vector<std::string>{"刘小洋"} : std::vector<std::string>{});
        EXPECT_EQ(showsEmptyState(*screen), c.emptyAfter);
        EXPECT_EQ(logged(classListViewController::kNoListLog), c.logged);
        close();
    }
}

TEST_F(ClassStudentsTest, ATeachersChoiceOfAStudent) {
    classListViewController::insertDataWithclassID(Value(101), Value(10301), Value("刘小洋"), Value(1),
                                                   Value("icon-s"));
    // Offline, the screen shows only the stored row and sends no request.
    user->connection().networkStatus = 0;
    struct Case {
        const char* name;
        const char* utype;
        int button; // -1: no sheet
        const char* opens;
    };
    // Utypes "2" and "3" raise the sheet, and "1" does not. Button 0 opens the card, 1 the
    // guardians and 2 cancels.
    const std::vector<Case> cases{
        {"the card", "2", 0, "card"},     {"the guardians", "2", 1, "guardians"},
        {"cancel", "2", 2, nullptr},      {"a parent and teacher", "3", 0, "card"},
        {"no teacher", "1", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user->identity().utype = Value(c.utype);
        auto screen = openClass("101");
        ASSERT_TRUE(driver->tap(screen->listtable()->cellForRowAtIndexPath({0, 0})));
        settle();
        ASSERT_EQ(driver->hasAlert(), c.button >= 0);
        if (c.button >= 0) {
            auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(ui::AlertPanel::frontmost(*window));
            ASSERT_TRUE(sheet);
            // The sheet has no title.
            EXPECT_FALSE(sheet->title());
            EXPECT_EQ(driver->alertButtonTitles(),
                      (std::vector<std::string>{"学生的个人信息", "学生的家长信息", "取消"}));
            // Button 0 is marked destructive and button 2 is the cancel button; every button's
            // title is red.
            EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
            EXPECT_EQ(sheet->cancelButtonIndex(), 2);
            for (const auto& button : sheet->buttons())
                EXPECT_EQ(button->titleColor(ui::ControlState::Normal), ui::Color::red());
            ASSERT_TRUE(driver->pressAlertButton(c.button));
            settle();
        }
        // The outcome is read from the top of the chat stack after the tap.
        const auto top = stack->topViewController();
        if (!c.opens) {
            EXPECT_EQ(top, screen);
        } else if (std::string(c.opens) == "card") {
            auto card = std::dynamic_pointer_cast<school::PersonDetailViewController>(top);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->uid(), "10301");
            // The opened screen is closed here, and the class list is closed after the branch.
            close();
        } else {
            auto guardians = std::dynamic_pointer_cast<BindingStateViewController>(top);
            ASSERT_TRUE(guardians);
            // The student's id reaches the guardians screen as the text "10301", along with the
            // name.
            EXPECT_EQ(guardians->stuID(), Value("10301"));
            EXPECT_EQ(guardians->stuName(), "刘小洋");
            close();
        }
        close();
    }
}

} // namespace
} // namespace roster_test
