// The roster cycle on the teachers list: the cache at once, one request per opening, the
// pull, the answers and what each leaves in the cache and on screen.

#include "contacts/PersonDetailViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "roster_fixture.h"

namespace roster_test {
namespace {

using school::stuTeacherListViewController;

// Tests stuTeacherListViewController. Opening reads the StuTeacher cache, sends the request only
// online, and shows the wait HUD only when nothing is cached. The tests check what each answer
// leaves in the cache, the rows and the empty state. They also cover per-student cache rows, an
// answer that arrives after the screen is gone, the delayed pull, the index titles, and line
// visibility on a reused ContTableViewCell. cache writes through insertStuTeacher and cachedNicks
// unpacks with DataPacker, so both sides use the screen's own storage format.
const char* const kTeachersPath = "/v2/GetTeachersByStudent";

class TeachersTest : public RosterFixture {
protected:
    void cache(const std::string& student, const Value& list) {
        stuTeacherListViewController::insertStuTeacher(list, student);
    }
    // The uid column is queried with the student id as an integer; a missing row gives an empty
    // vector, and the packed list column is unpacked to read each nick.
    std::vector<std::string> cachedNicks(const std::string& student) {
        std::vector<std::string> out;
        auto rows = user->db->query("SELECT list FROM StuTeacher WHERE uid=?",
                                    {Value(foundation::integerValueOfText(student))});
        if (!rows || rows->empty()) return out;
        const Value list = DataPacker::dataUnpack(rows->front()["list"].data());
        for (const Value& t : list.items())
            out.push_back(t["nick"].stringValue());
        return out;
    }
    // Only whether the label exists and sits on the table; the text itself is counted by
    // emptyLabels.
    bool showsEmptyState(const stuTeacherListViewController& screen) {
        return screen.noMessageLable() && screen.noMessageLable()->superview() == screen.listtable().get();
    }
    // Counting every match catches a second empty label stacked on the first.
    int emptyLabels() { return static_cast<int>(driver->findAll("'别着急，老师就快到啦'").size()); }
};

const Value kCached =
    Value::array({teacher(10001, "王老师", "王丽", "语文"), teacher(10003, "孙老师", "孙芳", "数学")});
// 10003 is gone and 10002 is added with a null course, so its row's detail text is empty ("张老师/").
const Value kFresh =
    Value::array({teacher(10001, "王老师", "王丽", "语文"), teacher(10002, "张老师", "张伟", Value::null())});
// One row per section.
const std::vector<std::vector<std::string>> kCachedRows{{"孙老师/数学"}, {"王老师/语文"}};
const std::vector<std::vector<std::string>> kFreshRows{{"王老师/语文"}, {"张老师/"}};

TEST_F(TeachersTest, TheCycleByNetworkCacheAndAnswer) {
    // None is the offline case, where no request is sent; Failure sends one that fails in
    // transport. Both store Value().
    enum Answer { None, Zero, ZeroEmpty, ZeroNullList, Five, Other, Failure };
    struct Case {
        const char* name;
        bool online;
        bool cached;
        Answer answer;
        bool waitShown;                                   // while the request runs
        std::vector<std::vector<std::string>> rowsBefore; // before the answer
        std::vector<std::vector<std::string>> rowsAfter;
        bool emptyAfter;
    };
    // Traced from these cases: the HUD shows only online with nothing cached. Offline, rows come
    // only from the cache. Only an err 0 answer with a non-empty list changes the rows; with
    // nothing cached, every other answer ends in the empty state.
    const std::vector<Case> cases{
        {"offline, nothing cached", false, false, None, false, {}, {}, true},
        {"offline, cached", false, true, None, false, kCachedRows, kCachedRows, false},
        {"online, nothing cached, a list", true, false, Zero, true, {}, kFreshRows, false},
        {"online, nothing cached, an empty list", true, false, ZeroEmpty, true, {}, {}, true},
        {"online, nothing cached, none (5)", true, false, Five, true, {}, {}, true},
        {"online, nothing cached, a transport failure", true, false, Failure, true, {}, {}, true},
        {"online, cached, a list replaces it", true, true, Zero, false, kCachedRows, kFreshRows, false},
        {"online, cached, none (5) keeps it", true, true, Five, false, kCachedRows, kCachedRows, false},
        {"online, cached, another code keeps it", true, true, Other, false, kCachedRows, kCachedRows, false},
        {"online, cached, a failure keeps it", true, true, Failure, false, kCachedRows, kCachedRows, false},
        {"online, cached, a null list keeps it", true, true, ZeroNullList, false, kCachedRows, kCachedRows,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)user->db->run("DELETE FROM StuTeacher");
        if (c.cached) cache(kStudent, kCached);
        // 2 is online and 0 offline, as the fixture uses them.
        user->connection().networkStatus = c.online ? 2 : 0;
        switch (c.answer) {
        case Zero:
            answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", kFresh}})}});
            break;
        case ZeroEmpty:
            answers[kTeachersPath] =
                Value::object({{"err", 0}, {"data", Value::object({{"list", Value::array({})}})}});
            break;
        case ZeroNullList:
            answers[kTeachersPath] =
                Value::object({{"err", 0}, {"data", Value::object({{"list", Value::null()}})}});
            break;
        case Five:
            answers[kTeachersPath] = Value::object({{"err", 5}});
            break;
        case Other:
            answers[kTeachersPath] = Value::object({{"err", 1}});
            break;
        case None:
        case Failure:
            answers[kTeachersPath] = Value();
            break;
        }
        http->clearRequests();
        http->hold(kTeachersPath);

        auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
        // Offline, opening sends no request at all.
        EXPECT_EQ(http->count(kTeachersPath), c.answer == None ? 0u : 1u);
        EXPECT_EQ(screen->HUD() != nullptr, c.waitShown);
        EXPECT_EQ(sectionTexts(*screen->listtable()), c.rowsBefore);
        // Online, the empty state waits for the answer.
        EXPECT_EQ(showsEmptyState(*screen), !c.online && c.rowsBefore.empty());

        http->release();
        settle();
        // Whatever the answer, the HUD is gone after it.
        EXPECT_EQ(screen->HUD(), nullptr);
        EXPECT_EQ(sectionTexts(*screen->listtable()), c.rowsAfter);
        EXPECT_EQ(showsEmptyState(*screen), c.emptyAfter);
        // Exactly one empty label when empty, none otherwise.
        EXPECT_EQ(emptyLabels(), c.emptyAfter ? 1 : 0);
        EXPECT_FALSE(driver->hasAlert());
        close();
    }
}

TEST_F(TeachersTest, TheRequestAndWhatAGoodAnswerTeachesTheMaps) {
    answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", kFresh}})}});
    auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
    settle();
    ASSERT_EQ(http->bodies(kTeachersPath).size(), 1u);
    // For this path the uid is a number inside data, beside ssid.
    EXPECT_EQ(http->bodies(kTeachersPath)[0],
              Value::object({{"ssid", "ssid-of-the-session"}, {"data", Value::object({{"uid", 10201}})}}));
    EXPECT_EQ(screen->title(), "我的老师");
    // The list shows nicknames; the name map learns the full names.
    EXPECT_EQ(readPlist(user->paths().UidXmInfoDicPath)["10002"], Value("张伟"));
    EXPECT_EQ(user->contacts().UidXmInfoDic["10001"], Value("王丽"));
    EXPECT_EQ(readPlist(user->paths().chatPersonIconPath)["10002"], Value("icon-t"));
    EXPECT_TRUE(anyLogContains("HTTPS Request >>> "));

    // A row opens the teacher's card.
    auto cell = screen->listtable()->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell));
    settle();
    auto card = std::dynamic_pointer_cast<PersonDetailViewController>(stack->topViewController());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->uid(), "10002");
}

TEST_F(TeachersTest, EachStudentsTeachersAreCachedApart) {
    const Value own = Value::array({teacher(10001, "王老师", "王丽", "语文")});
    const Value bound =
        Value::array({teacher(10002, "张老师", "张伟", "数学"), teacher(10004, "李老师", "李华", "英语")});
    answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", own}})}});
    // Each opening gets the answer that is set when its request runs, so the two students get
    // different lists.
    open(stuTeacherListViewController::initWithGPID(kStudent));
    settle();
    close();
    answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", bound}})}});
    open(stuTeacherListViewController::initWithGPID("10203"));
    settle();
    // The second request names the other student, 10203.
    EXPECT_EQ(http->bodies(kTeachersPath).back()["data"]["uid"], Value(10203));
    close();

    EXPECT_EQ(cachedNicks(kStudent), (std::vector<std::string>{"王老师"}));
    EXPECT_EQ(cachedNicks("10203"), (std::vector<std::string>{"张老师", "李老师"}));
    // Offline, the first student's screen shows only its own cached teachers.
    user->connection().networkStatus = 0;
    auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
    EXPECT_EQ(sectionTexts(*screen->listtable()), (std::vector<std::vector<std::string>>{{"王老师/语文"}}));
}

TEST_F(TeachersTest, AnAnswerAfterTheScreenClosedIsStoredAndNothingIsDrawn) {
    answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", kFresh}})}});
    http->hold(kTeachersPath);
    // The screen is closed and its last shared pointer dropped while the request is still held.
    std::weak_ptr<stuTeacherListViewController> weak;
    {
        auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
        weak = screen;
        close();
    }
    // Nothing else keeps the screen alive once it is popped.
    EXPECT_TRUE(weak.expired());
    http->release();
    settle();
    // The late answer is still written to the cache and the name map.
    EXPECT_EQ(cachedNicks(kStudent), (std::vector<std::string>{"王老师", "张老师"}));
    EXPECT_EQ(user->contacts().UidXmInfoDic["10002"], Value("张伟"));
}

TEST_F(TeachersTest, APullAsksAgainTwoSecondsLaterOnlyOnline) {
    cache(kStudent, kCached);
    answers[kTeachersPath] = Value::object({{"err", 5}});
    auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
    settle();
    ASSERT_EQ(http->count(kTeachersPath), 1u);

    answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", kFresh}})}});
    // A pull asks again only after two seconds: at 1.9 s there is still one request, and at 2.0 s
    // there are two. Holding the path just before keeps the header refreshing until the release.
    ASSERT_TRUE(driver->pullDown(screen->listtable()));
    auto header = screen->listtable()->headerRefresh();
    ASSERT_TRUE(header && header->isRefreshing());
    driver->advance(1.9);
    EXPECT_EQ(http->count(kTeachersPath), 1u);
    http->hold(kTeachersPath);
    driver->advance(0.1);
    EXPECT_EQ(http->count(kTeachersPath), 2u);
    EXPECT_TRUE(header->isRefreshing()); // until the answer
    EXPECT_EQ(screen->HUD(), nullptr);   // rows are shown: no wait indicator
    http->release();
    settle();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(sectionTexts(*screen->listtable()), kFreshRows);

    // Offline, the pull sends nothing, and the header stops refreshing within the two seconds.
    user->connection().networkStatus = 0;
    ASSERT_TRUE(driver->pullDown(screen->listtable()));
    driver->advance(2.0);
    EXPECT_EQ(http->count(kTeachersPath), 2u);
    EXPECT_FALSE(header->isRefreshing());
}

// A second err 5 answer must not add another empty label.
TEST_F(TeachersTest, TheEmptyStateComesOnceAndGoesWithRows) {
    answers[kTeachersPath] = Value::object({{"err", 5}});
    auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
    settle();
    EXPECT_EQ(emptyLabels(), 1);
    driver->pullDown(screen->listtable());
    driver->advance(2.0);
    settle();
    EXPECT_EQ(http->count(kTeachersPath), 2u);
    EXPECT_EQ(emptyLabels(), 1);
    // Beneath the rows, at 320 points wide.
    EXPECT_EQ(screen->listtable()->subviews().front(), screen->noMessageView());
    // A 161-point square centred in a 320-point width: (320 − 161) / 2 = 79.5.
    EXPECT_EQ(screen->noMessageView()->frame(), (ui::Rect{79.5, 38.5, 161, 161}));

    answers[kTeachersPath] = Value::object({{"err", 0}, {"data", Value::object({{"list", kFresh}})}});
    driver->pullDown(screen->listtable());
    driver->advance(2.0);
    settle();
    EXPECT_EQ(emptyLabels(), 0);
    // Rows remove the empty view entirely, not just hide it.
    EXPECT_EQ(screen->noMessageView(), nullptr);
}

TEST_F(TeachersTest, IndexTitlesOnlyWithASectionAndTheNearestSectionBefore) {
    user->connection().networkStatus = 0;
    auto empty = open(stuTeacherListViewController::initWithGPID(kStudent));
    // With no sections there are no index titles at all.
    EXPECT_TRUE(empty->sectionIndexTitlesForTableView(*empty->listtable()).empty());
    close();

    // Sections "#", "C" and "W".
    cache(kStudent, Value::array({teacher(1, "王老师", "", "语文"), teacher(2, "陈老师", "", "数学"),
                                  teacher(3, "1号老师", "", "体育"), teacher(4, Value(), "", "美术")}));
    auto screen = open(stuTeacherListViewController::initWithGPID(kStudent));
    auto& table = *screen->listtable();
    EXPECT_EQ(screen->sectionIndexTitlesForTableView(table).size(), 27u);
    EXPECT_EQ(screen->indexArray(), (std::vector<std::string>{" ", "#", "C", "W"}));
    // A title with its own section maps to it; a title between sections maps to the nearest
    // section before it (D to C's 2, Z to W's 3); A, before every letter, maps to 0.
    const std::vector<std::pair<std::string, int>> titles{{"C", 2}, {"W", 3}, {"A", 0},
                                                          {"D", 2}, {"Z", 3}, {"#", 1}};
    for (const auto& [title, section] : titles)
        EXPECT_EQ(screen->sectionForSectionIndexTitle(table, title, 0), section) << title;
}

// setLines(row, count) shows the top line only on row 0, the long bottom only on the last row, and
// the short bottom elsewhere. The sequence reuses one cell, so each step proves that lines from
// the previous row are hidden again.
TEST_F(TeachersTest, AReusedCellShowsTheLinesOfItsNewRow) {
    ContTableViewCell cell;
    auto lines = [&] {
        return std::string(cell.topLine->isHidden() ? "" : "top ") +
               (cell.shortBottomLine->isHidden() ? "" : "short ") +
               (cell.longBottomLine->isHidden() ? "" : "long");
    };
    const std::vector<std::tuple<int, int, std::string>> rows{
        {0, 3, "top short "}, {2, 3, "long"}, {1, 3, "short "}, {0, 1, "top long"}, {1, 3, "short "}};
    for (const auto& [row, count, expected] : rows) {
        cell.setLines(row, count);
        EXPECT_EQ(lines(), expected) << row << " of " << count;
    }
}

} // namespace
} // namespace roster_test
