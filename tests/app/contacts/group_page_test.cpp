// The group page: the cached group and members at once, the group's record and then its
// members once per opening, the pull for the members, what each answer stores, the alerts
// and where a member row leads.

#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/UserTypeView.h"
#include "contacts/gmlistViewController.h"
#include "roster_fixture.h"

namespace roster_test {
namespace {

using school::gmlistViewController;
using school::UserTypeView;

// Full "/v2" paths, used both to queue answers and to count and hold requests.
const char* const kInfo = "/v2/queryCtgInfo";
const char* const kMembers = "/v2/queryCtgNum";

// Every group uses id 501. type decides the badges on the group row, and 3 gives two of them.
Value group(const char* name, int type) {
    return Value::object({{"id", 501}, {"name", name}, {"type", type}, {"icon", "icon-g"}});
}
// userType is text, and it shows after the slash in shownMembers(), as in "王丽/2".
Value member(int uid, const char* xm, const char* userType) {
    return Value::object({{"uid", uid}, {"xm", xm}, {"icon", "icon-m"}, {"userType", userType}});
}
Value infoAnswer(Value data) {
    return Value::object({{"err", 0}, {"data", std::move(data)}});
}
Value membersAnswer(Value list) {
    return Value::object({{"err", 0}, {"data", Value::object({{"id", 501}, {"list", std::move(list)}})}});
}

// The fresh list adds a third member, uid 10102, whose name later has to reach the uid-to-name
// dictionary.
const Value kCachedMembers = Value::array({member(10001, "王丽", "2"), member(10101, "刘洋", "1")});
const Value kFreshMembers =
    Value::array({member(10001, "王丽", "2"), member(10101, "刘洋", "1"), member(10102, "陈静", "1")});

class GroupPageTest : public RosterFixture {
protected:
    // The own uid matches the first member, 王丽, and that row is tapped in the last test.
    GroupPageTest() { user->identity().uid = "10001"; }

    // Writes both the record and the members for group 501 through the controller's own storing
    // methods, as an earlier opening would have.
    void cache(const Value& record, const Value& members) {
        gmlistViewController::insertGPInfo(Value(501), record);
        gmlistViewController::insertGPMlist(members, Value(501));
    }
    std::shared_ptr<gmlistViewController> openGroup() {
        return open(gmlistViewController::initWithGPID("501"));
    }

    // Scrolls each member row into view before asking for its cell. A row with no cell, or a cell
    // of another class, shows as "?".
    std::vector<std::string> shownMembers(gmlistViewController& page) {
        auto& table = *page.listtable();
        std::vector<std::string> out;
        for (int r = 0; r < table.numberOfRowsInSection(1); ++r) {
            table.scrollToRowAtIndexPath({1, r}, ui::TableViewScrollPosition::None, false);
            auto cell =
                std::dynamic_pointer_cast<school::ContactsTableViewCell>(table.cellForRowAtIndexPath({1, r}));
            out.push_back(cell ? cell->nameLabel->text() + "/" + cell->typeStr().describe() : "?");
        }
        return out;
    }
    // The name on the group row, and the badges drawn on it with their x.
    std::string groupRowName(gmlistViewController& page) {
        // The name is taken as the first label among the row's content subviews, and "?" when
        // there is none.
        auto& table = *page.listtable();
        table.scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::None, false);
        auto cell = table.cellForRowAtIndexPath({0, 0});
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label->text();
        return "?";
    }
    // When the badge view is not placed in this row's content view, the row is taken to have no
    // badges. Otherwise each label is reported with its x.
    std::vector<std::pair<std::string, double>> groupRowBadges(gmlistViewController& page) {
        auto cell = page.listtable()->cellForRowAtIndexPath({0, 0});
        auto badges = UserTypeView::userTypeView();
        std::vector<std::pair<std::string, double>> out;
        if (badges->superview() != cell->contentView().get()) return out;
        for (const auto& view : badges->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
                out.emplace_back(label->text(), view->frame().x());
        return out;
    }
    // Unpacks the stored member blob for 501. It returns a null Value when there is no row or the
    // column holds no data.
    Value cachedMembers() {
        auto rows = user->db->query("SELECT GPMlist FROM GPInfo WHERE id=501");
        if (!rows || rows->empty() || !rows->front()["GPMlist"].isData()) return Value();
        return DataPacker::dataUnpack(rows->front()["GPMlist"].data());
    }
    // Does the same for the stored record column of group 501.
    Value cachedRecord() {
        auto rows = user->db->query("SELECT GPInfo FROM GPInfo WHERE id=501");
        if (!rows || rows->empty() || !rows->front()["GPInfo"].isData()) return Value();
        return DataPacker::dataUnpack(rows->front()["GPInfo"].data());
    }
};

TEST_F(GroupPageTest, ACachedGroupShowsAtOnceThenItsRecordAndItsMembersAreAskedInThatOrder) {
    cache(group("三年级一班家长群", 3), kCachedMembers);
    answers[kInfo] = infoAnswer(group("家长群", 3));
    answers[kMembers] = membersAnswer(kFreshMembers);
    // Holding the record request shows the page as the cache alone draws it.
    http->hold(kInfo);
    auto page = openGroup();
    EXPECT_EQ(page->title(), "群资料");
    EXPECT_EQ(groupRowName(*page), "三年级一班家长群");
    EXPECT_EQ(shownMembers(*page), (std::vector<std::string>{"王丽/2", "刘洋/1"}));
    // The type 3 of the group: 家 and 教, from x 50 on, 20 points apart.
    EXPECT_EQ(groupRowBadges(*page), (std::vector<std::pair<std::string, double>>{{"家", 70}, {"教", 90}}));
    EXPECT_EQ(http->count(kInfo), 1u);
    EXPECT_EQ(http->count(kMembers), 0u);
    ASSERT_EQ(http->bodies(kInfo).size(), 1u);
    // The record request carries only the group id as a number, next to the session id.
    EXPECT_EQ(http->bodies(kInfo)[0],
              Value::object({{"ssid", "ssid-of-the-session"}, {"data", Value::object({{"id", 501}})}}));

    // The record is let through and the members are held, so the state between the two answers can
    // be checked.
    http->release();
    http->hold(kMembers);
    settle();
    std::vector<std::string> asked;
    // Only "/v2" paths are kept, which shows the order in which the two requests went out.
    for (const auto& path : http->paths())
        if (path.rfind("/v2/", 0) == 0) asked.push_back(path);
    EXPECT_EQ(asked, (std::vector<std::string>{kInfo, kMembers})) << "the members after the record";
    EXPECT_EQ(page->HUD(), nullptr) << "no wait over cached members";
    // The new record is stored but not drawn yet; the row takes "家长群" only once the members
    // arrive.
    EXPECT_EQ(groupRowName(*page), "三年级一班家长群") << "the record is stored, not drawn";
    EXPECT_EQ(cachedRecord()["name"], Value("家长群"));
    EXPECT_EQ(cachedMembers(), kCachedMembers) << "storing the record keeps the members";

    http->release();
    settle();
    EXPECT_EQ(groupRowName(*page), "家长群");
    EXPECT_EQ(shownMembers(*page), (std::vector<std::string>{"王丽/2", "刘洋/1", "陈静/1"}));
    EXPECT_EQ(cachedMembers(), kFreshMembers);
    // Storing the members also records each member's name under their uid.
    EXPECT_EQ(user->contacts().UidXmInfoDic["10102"], Value("陈静"));
    EXPECT_EQ(http->count(kInfo), 1u);
    EXPECT_FALSE(driver->hasAlert());
}

// Without a cache, a wait HUD appears only while the members are asked for and is gone once they
// arrive.
TEST_F(GroupPageTest, AGroupNeverCachedStartsEmptyAndWaitsForItsMembers) {
    answers[kInfo] = infoAnswer(group("家委会", 3));
    answers[kMembers] = membersAnswer(kFreshMembers);
    http->hold(kInfo);
    auto page = openGroup();
    EXPECT_EQ(groupRowName(*page), "");
    EXPECT_TRUE(groupRowBadges(*page).empty());
    EXPECT_EQ(page->listtable()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(page->HUD(), nullptr) << "none while the record is asked for";
    http->release();
    http->hold(kMembers);
    settle();
    ASSERT_TRUE(page->HUD());
    EXPECT_EQ(page->HUD()->superview(), page->view().get());
    http->release();
    settle();
    EXPECT_EQ(page->HUD(), nullptr);
    EXPECT_EQ(groupRowName(*page), "家委会");
    EXPECT_EQ(shownMembers(*page).size(), 3u);
}

TEST_F(GroupPageTest, MemberErrorsAreToldAndTheCachedMembersStay) {
    const struct {
        int err;
        const char* message;
    } cases[] = {{1, "暂无权限"}, {2, "群不存在"}, {9, "获取群列表失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The cache is written again in each iteration so every case starts from the same stored
        // members.
        cache(group("家长群", 3), kCachedMembers);
        answers[kInfo] = infoAnswer(group("家长群", 3));
        answers[kMembers] = Value::object({{"err", c.err}});
        auto page = openGroup();
        settle();
        ASSERT_TRUE(driver->hasAlert());
        EXPECT_TRUE(driver->exists(std::string("'") + c.message + "'"));
        EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
        ASSERT_TRUE(driver->pressAlertButton(0));
        settle();
        EXPECT_EQ(shownMembers(*page), (std::vector<std::string>{"王丽/2", "刘洋/1"}));
        EXPECT_EQ(cachedMembers(), kCachedMembers);
        // Closing lets the next case open a new page.
        close();
    }
}

TEST_F(GroupPageTest, ASuccessWithoutAListAlertsNothingAndKeepsTheCachedMembers) {
    cache(group("家长群", 3), kCachedMembers);
    answers[kInfo] = infoAnswer(group("家长群", 3));
    answers[kMembers] = Value::object({{"err", 0}, {"data", Value::object({{"id", 501}})}});
    auto page = openGroup();
    settle();
    EXPECT_FALSE(driver->hasAlert());
    EXPECT_EQ(shownMembers(*page), (std::vector<std::string>{"王丽/2", "刘洋/1"}));
    EXPECT_EQ(cachedMembers(), kCachedMembers);
}

TEST_F(GroupPageTest, MembersSurviveAFailedMemberRequestIntoTheNextOfflineOpening) {
    cache(group("家长群", 3), kCachedMembers);
    answers[kInfo] = infoAnswer(group("家长群（新）", 3));
    // The record is answered, so its new name is stored even though the members fail.
    answers[kMembers] = Value(); // a transport failure
    openGroup();
    settle();
    EXPECT_EQ(http->count(kMembers), 1u);
    EXPECT_FALSE(driver->hasAlert());
    close();

    // Offline, the page asks for nothing and draws only what the earlier opening stored: the new
    // name and the two cached members.
    user->connection().networkStatus = 0;
    http->clearRequests();
    auto offline = openGroup();
    EXPECT_EQ(http->count(kInfo), 0u);
    EXPECT_EQ(groupRowName(*offline), "家长群（新）");
    EXPECT_EQ(shownMembers(*offline), (std::vector<std::string>{"王丽/2", "刘洋/1"}));
}

// With a null record no row is stored at all for this never-cached group, not even the members
// that are shown.
TEST_F(GroupPageTest, ANullRecordStoresNothingWhileTheMembersStillShow) {
    answers[kInfo] = infoAnswer(Value::null());
    answers[kMembers] = membersAnswer(kFreshMembers);
    auto page = openGroup();
    settle();
    EXPECT_EQ(shownMembers(*page).size(), 3u);
    auto rows = user->db->query("SELECT * FROM GPInfo");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
}

TEST_F(GroupPageTest, ThePullAsksForTheMembersOnly) {
    answers[kInfo] = infoAnswer(group("家长群", 3));
    answers[kMembers] = membersAnswer(kCachedMembers);
    auto page = openGroup();
    settle();
    // Changed after opening, so the pulled list differs from the one loaded first.
    answers[kMembers] = membersAnswer(kFreshMembers);
    ASSERT_TRUE(driver->pullDown(page->listtable()));
    // Moves the clock by the controller's own pull delay, after which only the members are asked
    // again.
    driver->advance(gmlistViewController::kPullDelay);
    settle();
    EXPECT_EQ(http->count(kInfo), 1u);
    EXPECT_EQ(http->count(kMembers), 2u);
    EXPECT_EQ(shownMembers(*page).size(), 3u);
    EXPECT_FALSE(page->listtable()->headerRefresh()->isRefreshing());
}

TEST_F(GroupPageTest, AMemberRowOpensThePersonByUid) {
    cache(group("家长群", 3), kCachedMembers);
    user->connection().networkStatus = 0;
    auto page = openGroup();
    // Opened offline from the cache, so the taps below make no requests.
    auto& screens = recordScreens();
    auto& table = *page->listtable();
    ASSERT_TRUE(driver->tap(table.cellForRowAtIndexPath({0, 0})));
    settle();
    EXPECT_EQ(stack->topViewController(), page) << "the group row leads nowhere";

    // The seam opens the personal centre for the own id and the card for another.
    ASSERT_TRUE(driver->tap(table.cellForRowAtIndexPath({1, 0})));
    settle();
    ASSERT_TRUE(driver->tap(table.cellForRowAtIndexPath({1, 1})));
    settle();
    // Both member rows are recorded as personCard calls with their uids, 10001 for the own id and
    // 10101 for another.
    EXPECT_EQ(screens.calls(), (std::vector<std::string>{"personCard(10001)", "personCard(10101)"}));
    // The opening goes onto the page's own navigation stack.
    EXPECT_EQ(screens.openings().back().nav.lock(), stack);
}

} // namespace
} // namespace roster_test
