#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "tests/app/home/home_screen_fixture.h"

namespace home_test {
namespace {

using school::SubPageViewController;

class SubPageTest : public HomeScreenFixture {
protected:
    void SetUp() override {
        HomeScreenFixture::SetUp();
        flush = [this](const Value& body) {
            flushBodies.push_back(body);
            return Value::object({{"err", 0}, {"data", nextPage}});
        };
    }

    // The category's page, opened by its button on the home of a parent.
    std::shared_ptr<SubPageViewController> openCategory(int tag) {
        if (!home) showHome(1);
        for (const auto& v : home->tabelView()->tableHeaderView()->subviews())
            if (v->tag() == tag && std::dynamic_pointer_cast<ui::Button>(v)) {
                EXPECT_TRUE(driver->tap(v));
            }
        driver->advance(0.5);
        settle();
        return std::dynamic_pointer_cast<SubPageViewController>(top());
    }
    void cache(const Value& dict) {
        NoticeTables::insert(NoticeTables::Table::NewSubMenu, NewMenuDO::initWithDict(dict));
    }
    std::vector<std::string> shownIds(const SubPageViewController& page) {
        std::vector<std::string> out;
        for (const auto& n : page.menuArr())
            out.push_back(n.ID.describe());
        return out;
    }
    std::vector<std::string> cachedIds(int category) {
        std::vector<std::string> out;
        for (const auto& r :
             rows("SELECT msgid FROM NewSubMenu WHERE category=? ORDER BY msgid", {Value(category)}))
            out.push_back(r["msgid"].describe());
        return out;
    }
    bool showsNoData() { return driver->exists(std::string("'") + SubPageViewController::kNoDataText + "'"); }
    static Value flushBody(const std::string& category, const std::string& newer, const Value& older) {
        return Value::object({{"ssid", "ssid-of-the-session"},
                              {"msgBelonging", category},
                              {"newMsgId", newer},
                              {"oldMsgId", older},
                              {"pageSize", 30}});
    }

    Value nextPage = Value::array({});
    std::vector<Value> flushBodies;
};

TEST_F(SubPageTest, TheFirstLoadShowsTheCacheThenReplacesItWithTheNewestPage) {
    cache(noticeDict(1, 3, "2016-04-01 08:00:00"));
    cache(noticeDict(2, 3, "2016-04-02 08:00:00"));
    cache(noticeDict(9, 2, "2016-04-02 08:00:00"));
    nextPage = Value::array(
        {noticeDict(5, 3, "2016-05-01 09:00:00"), nullptr, noticeDict(4, 3, "2016-05-01 08:00:00")});
    http->hold("/v4/flush");
    auto page = openCategory(3);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownIds(*page), (std::vector<std::string>{"2", "1"})) << "the cache at once";
    EXPECT_FALSE(page->HUD()) << "no wait view over rows";
    EXPECT_EQ(flushBodies, std::vector<Value>{flushBody("3", "0", Value(0))});

    http->release();
    settle();
    EXPECT_EQ(shownIds(*page), (std::vector<std::string>{"5", "4"}));
    EXPECT_EQ(cachedIds(3), (std::vector<std::string>{"4", "5"}))
        << "the older cache of the category is gone";
    EXPECT_EQ(cachedIds(2), std::vector<std::string>{"9"});
    EXPECT_EQ(rows("SELECT msgid FROM NewMenu ORDER BY msgid").size(), 2u) << "the home's table too";
    auto cell = rowCell(*page->tableView(), 0, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->primary->text(), "标题5");
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), 65.0);
}

TEST_F(SubPageTest, AnEmptyCategoryWaitsThenSaysSoUntilNoticesCome) {
    http->hold("/v4/flush");
    auto page = openCategory(4);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->HUD());
    EXPECT_EQ(page->HUD()->labelText(), "加载中...");
    http->release();
    settle();
    EXPECT_FALSE(page->HUD());
    EXPECT_TRUE(showsNoData());
    EXPECT_EQ(page->LabOfNoData()->frame(), (ui::Rect{81, 200, 157, 34}));

    // A pull-down brings one.
    nextPage = Value::array({noticeDict(41, 4, "2016-05-01 08:00:00")});
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    driver->advance(SubPageViewController::kPullDelay);
    settle();
    EXPECT_EQ(shownIds(*page), std::vector<std::string>{"41"});
    EXPECT_FALSE(showsNoData());
}

TEST_F(SubPageTest, PullsAskTwoSecondsLaterForWhatIsNewerOrOlderThanTheRowsShown) {
    for (int id = 11; id <= 13; ++id)
        cache(noticeDict(id, 2, "2016-05-01 0" + std::to_string(id - 10) + ":00:00"));
    auto page = openCategory(2);
    ASSERT_TRUE(page);
    flushBodies.clear();

    // Newer: after the first row; what comes is added.
    nextPage = Value::array({noticeDict(14, 2, "2016-05-01 09:00:00")});
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    driver->advance(SubPageViewController::kPullDelay - 0.1);
    EXPECT_TRUE(flushBodies.empty());
    EXPECT_TRUE(page->tableView()->headerRefresh()->isRefreshing());
    driver->advance(0.1);
    settle();
    EXPECT_EQ(flushBodies, std::vector<Value>{flushBody("2", "13", Value(0))});
    EXPECT_FALSE(page->tableView()->headerRefresh()->isRefreshing());
    EXPECT_EQ(shownIds(*page), (std::vector<std::string>{"14", "13", "12", "11"}));

    // Older: before the last row.
    nextPage = Value::array({noticeDict(10, 2, "2016-04-30 08:00:00")});
    ASSERT_TRUE(driver->pullUp(page->tableView()));
    driver->advance(SubPageViewController::kPullDelay);
    settle();
    EXPECT_EQ(flushBodies.back(), flushBody("2", "0", Value("11")));
    EXPECT_FALSE(page->tableView()->footerRefresh()->isRefreshing());
    EXPECT_EQ(shownIds(*page), (std::vector<std::string>{"14", "13", "12", "11", "10"}));
    EXPECT_EQ(cachedIds(2).size(), 5u) << "pulls only add";
}

TEST_F(SubPageTest, OfflineThePageKeepsItsCacheAndAsksForNothing) {
    cache(noticeDict(11, 2, "2016-05-01 08:00:00"));
    user->connection().networkStatus = 0;
    auto page = openCategory(2);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isFirstLoad());
    for (bool down : {true, false}) {
        ASSERT_TRUE(down ? driver->pullDown(page->tableView()) : driver->pullUp(page->tableView()));
        driver->advance(SubPageViewController::kPullDelay);
        settle();
    }
    EXPECT_TRUE(flushBodies.empty());
    EXPECT_EQ(shownIds(*page), std::vector<std::string>{"11"});
    EXPECT_FALSE(page->tableView()->headerRefresh()->isRefreshing());
    EXPECT_FALSE(page->tableView()->footerRefresh()->isRefreshing());
}

TEST_F(SubPageTest, FailuresEndTheWaitAndShowTheEmptyLabel) {
    flush = nullptr; // "/v4/flush" fails in transport
    auto page = openCategory(3);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->HUD());
    EXPECT_TRUE(showsNoData());
    EXPECT_TRUE(loggedStartingWith("Error: "));

    // An error code: nothing stored, still empty; a pull-up on the empty list names no rows.
    flush = [this](const Value& body) {
        flushBodies.push_back(body);
        return Value::object(
            {{"err", 3}, {"data", Value::array({noticeDict(31, 3, "2016-05-01 08:00:00")})}});
    };
    ASSERT_TRUE(driver->pullUp(page->tableView()));
    driver->advance(SubPageViewController::kPullDelay);
    settle();
    EXPECT_EQ(flushBodies, std::vector<Value>{flushBody("3", "0", Value("0"))});
    EXPECT_TRUE(cachedIds(3).empty());
    EXPECT_TRUE(showsNoData());
}

TEST_F(SubPageTest, OpeningARowMarksItReadAndMayRemoveIt) {
    nextPage = Value::array(
        {noticeDict(21, 1, "2016-05-01 09:00:00", Value::object({}), 0, "1"),
         noticeDict(22, 1, "2016-05-01 08:00:00",
                    Value::object({{"open", Value::object({{"ui", "chat.contact.newFriend"}})}}), 2),
         noticeDict(23, 7, "2016-05-01 10:00:00")});
    for (const char* id : {"21", "22"})
        user->unread().uRdHnt.set(id, Value(1));
    auto page = openCategory(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownIds(*page), (std::vector<std::string>{"21", "22"})) << "category 7 is kept but not shown";
    EXPECT_EQ(cachedIds(7), std::vector<std::string>{"23"});
    showBadgeOnItemIndex(*tabs->tabBar(), 0);

    // Deleted once opened: gone from the page and both tables, read.
    ASSERT_TRUE(tapRow(*page->tableView(), 0, 0));
    EXPECT_EQ(shownIds(*page), std::vector<std::string>{"22"});
    EXPECT_TRUE(cachedIds(1) == std::vector<std::string>{"22"});
    EXPECT_TRUE(rows("SELECT msgid FROM NewMenu WHERE msgid=21").empty());
    EXPECT_EQ(user->unread().uRdHnt["21"], Value(0));
    EXPECT_TRUE(dotShown(0)) << "22 is still unread";

    // The category pages' own key of the new-friends screen.
    auto& screens = recordScreens();
    ASSERT_TRUE(tapRow(*page->tableView(), 0, 0));
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"friendRequests()"});
    EXPECT_EQ(screens.openings().back().nav.lock(), page->navigationController());
    EXPECT_FALSE(dotShown(0));
    EXPECT_EQ(user->unread().unReadPullCount, 0u);

    // The page again: its first load replaces the cache with the service's answer, which still
    // holds 21; opened and deleted, it does not come back, to the page or to the home.
    page->navigationController()->popToRootViewController(false);
    settle();
    page = openCategory(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownIds(*page), std::vector<std::string>{"22"});
    EXPECT_TRUE(rows("SELECT msgid FROM NewMenu WHERE msgid=21").empty());
}

// The service sends the new-friends notice with the home's key to the category pages too.
TEST_F(SubPageTest, TheHomesKeyOpensTheFriendRequestsHereToo) {
    nextPage = Value::array(
        {noticeDict(24, 3, "2016-05-01 09:00:00",
                    Value::object({{"open", Value::object({{"ui", "chat.contact.new"}})}}), 2, "1")});
    auto page = openCategory(3);
    ASSERT_TRUE(page);
    auto& screens = recordScreens();
    ASSERT_TRUE(tapRow(*page->tableView(), 0, 0));
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"friendRequests()"});
    EXPECT_TRUE(shownIds(*page).empty()) << "deleted once opened";
    // Never marked unread, it is known as opened all the same: the next load leaves it out.
    page->navigationController()->popToRootViewController(false);
    settle();
    page = openCategory(3);
    ASSERT_TRUE(page);
    EXPECT_TRUE(shownIds(*page).empty());
}

} // namespace
} // namespace home_test
