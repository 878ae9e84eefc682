// The parents list: the guardians' rows, the two name maps, rows never deleted, and the
// conversation a row opens with the chat badge that follows.

#include "contacts/SParentViewController.h"
#include "roster_fixture.h"

namespace roster_test {
namespace {

using school::SParentViewController;

// Tests SParentViewController for student kStudent. It covers the guardian rows and the request
// body, and the name and icon maps written to their plists. It also checks that guardians are kept
// across answers and that tapping a row opens the conversation while the chat tab badge is
// recomputed. listAnswer puts the list under info.list, where the teacher and class answers use
// data.list.
const char* const kParentsPath = "/v2/get_guardian_info";

// uid is a Value so one answer can mix a numeric uid with a text one; the sex, status and icon
// fields are fixed.
Value guardian(Value uid, const char* xm, const char* relation) {
    return Value::object({{"uid", std::move(uid)},
                          {"xm", xm},
                          {"xbm", 1},
                          {"relation", relation},
                          {"status", 1},
                          {"icon", "icon-g"}});
}
Value listAnswer(Value list) {
    return Value::object({{"err", 0}, {"info", Value::object({{"list", std::move(list)}})}});
}

class ParentsTest : public RosterFixture {};

TEST_F(ParentsTest, GuardiansAreListedStoredAndNeverDeleted) {
    answers[kParentsPath] =
        listAnswer(Value::array({guardian(10101, "刘洋", "父亲"), guardian("10121", "", "母亲")}));
    // While the request is held the screen shows a HUD with its loading text.
    http->hold(kParentsPath);
    auto screen = open(SParentViewController::initWihtUID(kStudent));
    ASSERT_TRUE(screen->HUD());
    EXPECT_EQ(screen->HUD()->labelText(), "数据加载中...");
    http->release();
    settle();
    ASSERT_EQ(http->bodies(kParentsPath).size(), 1u);
    // For this path the uid is a number at the top level beside ssid, not inside a data object.
    EXPECT_EQ(http->bodies(kParentsPath)[0],
              Value::object({{"ssid", "ssid-of-the-session"}, {"uid", 10201}}));
    EXPECT_EQ(screen->title(), "我的家长");
    // The nameless guardian is listed as "匿名", under its letter.
    EXPECT_EQ(sectionTexts(*screen->listtable()),
              (std::vector<std::vector<std::string>>{{"刘洋/父亲"}, {"匿名/母亲"}}));
    // One index letter per section, in the same order as the two sections.
    EXPECT_EQ(screen->indexArray(), (std::vector<std::string>{"L", "N"}));
    EXPECT_EQ(user->contacts().stuParentList.size(), 2u);
    // Both name maps learn the full name, so that the chat names the guardian by it.
    EXPECT_EQ(readPlist(user->paths().UidXmInfoDicPath)["10101"], Value("刘洋"));
    EXPECT_EQ(readPlist(user->paths().UidNickInfoDicPath)["10101"], Value("刘洋"));
    EXPECT_EQ(readPlist(user->paths().chatPersonIconPath)["10121"], Value("icon-g"));
    close();

    // A guardian the server no longer names stays; a renamed one is replaced.
    answers[kParentsPath] = listAnswer(Value::array({guardian(10121, "周敏", "母亲")}));
    screen = open(SParentViewController::initWihtUID(kStudent));
    settle();
    EXPECT_EQ(sectionTexts(*screen->listtable()),
              (std::vector<std::vector<std::string>>{{"刘洋/父亲"}, {"周敏/母亲"}}));

    // Another code keeps them and says nothing.
    answers[kParentsPath] = Value::object({{"err", 5}});
    // A pull asks again after two seconds; this is the third request of the test. err 5 leaves
    // both rows, and no alert is raised.
    driver->pullDown(screen->listtable());
    driver->advance(2.0);
    settle();
    EXPECT_EQ(http->count(kParentsPath), 3u);
    EXPECT_EQ(screen->listArray().size(), 2u);
    EXPECT_FALSE(driver->hasAlert());
}

TEST_F(ParentsTest, ARowOpensTheConversationAndTheBadgeFollows) {
    // total and count are the unread totals before the tap; badge and left are the tab badge and
    // the total expected after it.
    struct Case {
        std::uint64_t total;
        std::int64_t count;
        std::optional<std::string> badge;
        std::uint64_t left;
    };
    const std::vector<Case> cases{
        {5, 3, "2", 2}, {3, 3, std::nullopt, 0}, {150, 3, "99+", 147}, {3, 5, std::nullopt, 0}};
    answers[kParentsPath] = listAnswer(Value::array({guardian(10101, "刘洋", "父亲")}));
    auto& screens = recordScreens();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " and " + std::to_string(c.count));
        user->unread().unreadCount = c.total;
        // The guardian's own unread count is keyed by its uid as text.
        user->unread().uRdCnt.set("10101", Value(c.count));
        auto screen = open(SParentViewController::initWihtUID(kStudent));
        settle();
        auto cell = screen->listtable()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(cell));
        EXPECT_EQ(user->unread().unreadCount, c.left);
        // After the tap the guardian's count is stored as the text "0", not a number.
        EXPECT_EQ(user->unread().uRdCnt["10101"], Value("0"));
        EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem()->badgeValue(), c.badge);
        settle();
        // recordScreens logs each conversation opening with the guardian's uid and full name.
        ASSERT_EQ(screens.last(), "conversation(10101, 0, 刘洋)");
        EXPECT_EQ(screens.openings().back().nav.lock(), stack);
        screens.clear();
        // Returning to the root leaves the stack bare for the next case.
        stack->popToRootViewController(false);
        driver->settle();
    }
}

} // namespace
} // namespace roster_test
