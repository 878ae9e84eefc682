// A teacher's classes: what each answer leaves in BJList and on screen, the rows with their
// drawn lines, the index, and the way to a class's students.

#include "contacts/TClsViewController.h"
#include "contacts/classListViewController.h"
#include "platform/ui/Screen.h"
#include "roster_fixture.h"

#include <algorithm>
#include <cmath>

namespace roster_test {
namespace {

using school::classListViewController;
using school::TClsViewController;

// Drives the teacher's class screen, TClsViewController, against the fake transport. Each case
// seeds BJList through the screen's own insert and holds the class request, so the rows can be
// checked before the answer arrives. It then releases the request and compares the rows, the
// BJList row count and the empty state. The helpers scroll each row into view before asking for
// its cell, so rows below the fold are read too. The constructor switches the signed-in user to
// uid 10002, which is the uid every request body must carry.
const char* const kClassesPath = "/v2/getSubClassList";

// One list entry with the four keys the screen stores in BJList: class id and name, course id and
// name.
Value klass(int bjId, const char* bjmc, int kcId, const char* kcmc) {
    return Value::object({{"bjId", bjId}, {"bjmc", bjmc}, {"kcId", kcId}, {"kcmc", kcmc}});
}
// A success answer (err 0) with the list under data.list; passing Value::null() gives a success
// answer whose list is null.
Value classes(Value list) {
    return Value::object({{"err", 0}, {"data", Value::object({{"list", std::move(list)}})}});
}

class ClassesTest : public RosterFixture {
protected:
    // Runs after RosterFixture's constructor, so these values replace the student identity set
    // there.
    ClassesTest() {
        user->identity().uid = "10002";
        user->identity().utype = Value("2");
    }
    // Empties BJList first (the result of the delete is ignored), then stores each entry through
    // the screen's insert, so cached rows have exactly the shape the screen reads back.
    void cache(const Value& list) {
        (void)user->db->run("DELETE FROM BJList");
        for (const Value& c : list.items())
            TClsViewController::insertTobjList(c["bjId"], c["bjmc"], c["kcId"], c["kcmc"]);
    }
    // A failed query counts as zero rows, the same as an empty table.
    std::size_t cachedRows() {
        auto rows = user->db->query("SELECT * FROM BJList");
        return rows ? rows->size() : 0;
    }
    // One vector per section of "text/detail" strings. Scrolling first makes the table produce a
    // cell for the row; a row with no cell is recorded as "?", so a mismatch still shows in the
    // comparison.
    std::vector<std::vector<std::string>> rows(ui::TableView& table) {
        std::vector<std::vector<std::string>> out;
        for (int s = 0; s < table.numberOfSections(); ++s) {
            std::vector<std::string> section;
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                table.scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::None, false);
                auto cell = table.cellForRowAtIndexPath({s, r});
                section.push_back(cell ? cell->textLabel()->text() + "/" + cell->detailTextLabel()->text()
                                       : "?");
            }
            out.push_back(section);
        }
        return out;
    }
    // All three must hold: the label exists, it sits directly on the list table, and its text is
    // found on screen.
    bool showsEmptyState(const TClsViewController& screen) {
        return screen.noMessageLable() && screen.noMessageLable()->superview() == screen.listtable().get() &&
               driver->exists("'当前还没有任何班级信息哦'");
    }
};

// Two classes, each taught in one course.
const Value kCached =
    Value::array({klass(101, "三年级一班", 1, "语文"), klass(102, "三年级二班", 3, "语文")});
// Class 101 twice, in two other courses; class 102 is absent, so an answer that replaces the cache
// must drop it.
const Value kFresh = Value::array({klass(101, "三年级一班", 2, "数学"), klass(101, "三年级一班", 5, "科学")});
// The cached classes as the screen orders them, all in one section.
const std::vector<std::vector<std::string>> kCachedRows{{"三年级二班/语文", "三年级一班/语文"}};
// One class taught in two courses: two rows of its section.
const std::vector<std::vector<std::string>> kFreshRows{{"三年级一班/数学", "三年级一班/科学"}};

TEST_F(ClassesTest, EachAnswerAndWhatItLeavesInTheCacheAndOnScreen) {
    // One answer and its outcome: the rows after it, the BJList row count after it, and whether
    // the empty state shows.
    struct Case {
        const char* name;
        Value answer; // nothing: a transport failure
        std::vector<std::vector<std::string>> rows;
        std::size_t cached;
        bool empty;
    };
    // Traced from these cases: only the err 5 answer empties BJList (0 rows, no rows drawn, empty
    // state shown); a good list leaves its 2 entries; every other answer leaves the 2 cached rows
    // as they were.
    const std::vector<Case> cases{
        {"classes replace the cache: a class gone disappears", classes(kFresh), kFreshRows, 2, false},
        {"an empty list keeps it", classes(Value::array({})), kCachedRows, 2, false},
        {"none (5) empties it", Value::object({{"err", 5}}), {}, 0, true},
        {"another code keeps it", Value::object({{"err", 1}}), kCachedRows, 2, false},
        {"a null list keeps it", classes(Value::null()), kCachedRows, 2, false},
        {"a transport failure keeps it", Value(), kCachedRows, 2, false},
    };
    // Each pass reseeds the cache and pushes a new screen, so no case depends on the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cache(kCached);
        // A Value() answer makes the fixture's responder fail in transport.
        answers[kClassesPath] = c.answer;
        http->clearRequests();
        // Held, the request stays pending until release, so the checks before release see only
        // what the cache gives.
        http->hold(kClassesPath);
        auto screen = open(std::make_shared<TClsViewController>());
        // With cached rows on screen, no wait indicator is put up.
        EXPECT_EQ(screen->HUD(), nullptr) << "the cached classes show while the request runs";
        EXPECT_EQ(rows(*screen->listtable()), kCachedRows);
        http->release();
        // The released answer is handled here, during the settle.
        settle();
        EXPECT_EQ(rows(*screen->listtable()), c.rows);
        EXPECT_EQ(cachedRows(), c.cached);
        EXPECT_EQ(showsEmptyState(*screen), c.empty);
        // The 27 titles, with classes or without.
        EXPECT_EQ(screen->sectionIndexTitlesForTableView(*screen->listtable()).size(), 27u);
        // Pops the screen so the next pass pushes a fresh one.
        close();
    }
    // clearRequests at the start of each pass drops the earlier bodies, so only the last opening's
    // single request is left to check.
    ASSERT_EQ(http->bodies(kClassesPath).size(), 1u);
    EXPECT_EQ(http->bodies(kClassesPath)[0],
              Value::object({{"ssid", "ssid-of-the-session"}, {"data", Value::object({{"uid", "10002"}})}}));
}

// The trigger aborts the insert of the 科学 entry, the second of kFresh. The cache and the screen
// then still show the two kCached rows and nothing of kFresh, so the first entry's insert is not
// kept either.
TEST_F(ClassesTest, AnAnswerThatCannotBeStoredWholeLeavesTheCacheAsItWas) {
    cache(kCached);
    // A TEMP trigger exists only on this connection and is created after the seeding, so it blocks
    // only the answer's inserts.
    ASSERT_TRUE(user->db->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON BJList WHEN NEW.kcmc='科学' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    answers[kClassesPath] = classes(kFresh);
    auto screen = open(std::make_shared<TClsViewController>());
    settle();
    EXPECT_EQ(rows(*screen->listtable()), kCachedRows);
    EXPECT_EQ(cachedRows(), 2u);
}

TEST_F(ClassesTest, TheRowsLinesAndWhereARowLeads) {
    // Four entries in server order, with class 101 taught in two courses.
    answers[kClassesPath] =
        classes(Value::array({klass(101, "三年级一班", 2, "数学"), klass(101, "三年级一班", 5, "科学"),
                              klass(103, "三年级三班", 6, "音乐"), klass(102, "三年级二班", 3, "语文")}));
    // The student list pushed by the tap gets an err 5 answer, so it needs no rows.
    answers["/v2/GetStudentsByClass"] = Value::object({{"err", 5}});
    auto screen = open(std::make_shared<TClsViewController>());
    settle();
    auto& table = *screen->listtable();
    ASSERT_EQ(rows(table), (std::vector<std::vector<std::string>>{{"三年级二班/语文", "三年级三班/音乐",
                                                                   "三年级一班/数学", "三年级一班/科学"}}));
    EXPECT_EQ(screen->title(), "我的代课班级");

    // Line frames are compared in points against the main screen's width.
    const double w = ui::Screen::main().size().width;
    using Line = std::vector<double>; // x, y, width, height
    // Collects the frames of the cell's subviews tagged kLineTag, sorted so the comparison does
    // not depend on the order of the subviews.
    auto lines = [&](int row) {
        table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        auto cell = table.cellForRowAtIndexPath({0, row});
        std::vector<Line> out;
        for (const auto& view : cell->contentView()->subviews())
            if (view->tag() == TClsViewController::kLineTag)
                out.push_back(
                    {view->frame().x(), view->frame().y(), view->frame().width(), view->frame().height()});
        std::sort(out.begin(), out.end());
        return out;
    };
    // The top line starts at y 0; both bottoms start at 54.6 with height 0.4, so they end at 55.
    // The short bottom starts 10 in and is 10 narrower, so it also ends at w.
    const Line top{0, 0, w, 0.4}, shortBottom{10, 54.6, w - 10, 0.4}, longBottom{0, 54.6, w, 0.4};
    // want is sorted the same way as got; a different count fails, and so does any coordinate off
    // by more than 1e-6.
    auto near = [](const std::vector<Line>& got, std::vector<Line> want) {
        std::sort(want.begin(), want.end());
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k)
                if (std::abs(got[i][k] - want[i][k]) > 1e-6) return false;
        return true;
    };
    // Of four rows, the first has the top line and the short bottom, middle rows only the short
    // bottom, and the last only the long bottom.
    EXPECT_TRUE(near(lines(0), {top, shortBottom}));
    EXPECT_TRUE(near(lines(1), {shortBottom}));
    EXPECT_TRUE(near(lines(3), {longBottom}));
    // A cell drawn for the first row and filled again for a middle one keeps only the short line.
    EXPECT_TRUE(near(lines(0), {top, shortBottom}));
    EXPECT_TRUE(near(lines(2), {shortBottom}));
    // The row height reported to the table is the screen's constant.
    EXPECT_EQ(screen->heightForRowAtIndexPath(table, {0, 0}), TClsViewController::kRowHeight);

    // 三年级一班 taught in 科学: its class's students.
    table.scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::None, false);
    // Row 3 (三年级一班/科学) pushes classListViewController; its classID is the row's bjId as text,
    // "101", while the student request carries the id as the number 101.
    ASSERT_TRUE(driver->tap(table.cellForRowAtIndexPath({0, 3})));
    settle();
    auto students = std::dynamic_pointer_cast<classListViewController>(stack->topViewController());
    ASSERT_TRUE(students);
    EXPECT_EQ(students->classID(), "101");
    ASSERT_EQ(http->bodies("/v2/GetStudentsByClass").size(), 1u);
    EXPECT_EQ(http->bodies("/v2/GetStudentsByClass")[0]["data"]["id"], Value(101));
}

TEST_F(ClassesTest, NoClassesAtAllOfflineShowTheEmptyStateAndTheIndex) {
    // Status 0 is offline as these tests use it: no class request is sent, and nothing is cached.
    user->connection().networkStatus = 0;
    auto screen = open(std::make_shared<TClsViewController>());
    EXPECT_EQ(http->count(kClassesPath), 0u);
    EXPECT_TRUE(showsEmptyState(*screen));
    // Even with no classes, the index titles are the full list from indexTitles().
    EXPECT_EQ(screen->sectionIndexTitlesForTableView(*screen->listtable()),
              TClsViewController::indexTitles());
}

} // namespace
} // namespace roster_test
