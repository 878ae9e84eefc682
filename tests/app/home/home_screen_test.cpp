#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/home/home_screen_fixture.h"

namespace home_test {
namespace {

class HomeScreenTest : public HomeScreenFixture {
protected:
    // The category buttons of the table's header, in order.
    std::vector<std::shared_ptr<ui::View>> categoryButtons() {
        std::vector<std::shared_ptr<ui::View>> out;
        for (const auto& v : home->tabelView()->tableHeaderView()->subviews())
            if (std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(v);
        return out;
    }
    std::shared_ptr<ui::View> categoryButton(int tag) {
        for (const auto& b : categoryButtons())
            if (b->tag() == tag) return b;
        return nullptr;
    }
    bool requested(const std::string& path) { return http->count(path) > 0; }
};

TEST_F(HomeScreenTest, AParentSeesFourCategoriesOthersThree) {
    const struct {
        int utype;
        std::vector<int> tags;
        std::vector<const char*> names;
    } cases[] = {
        {1, {1, 2, 3, 4}, {"学讯", "应用", "学校", "禾岚"}},
        {2, {2, 3, 4}, {"应用", "学校", "禾岚"}},
        {3, {2, 3, 4}, {"应用", "学校", "禾岚"}}, // parent and teacher
        {4, {2, 3, 4}, {"应用", "学校", "禾岚"}},
    };
    for (int id = 1; id <= 2; ++id)
        storeNotice(noticeDict(id, 1, "2016-05-01 08:00:0" + std::to_string(id)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utype);
        showHome(c.utype);
        const auto buttons = categoryButtons();
        ASSERT_EQ(buttons.size(), c.tags.size());
        const double width = 320.0 / static_cast<double>(c.tags.size());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->tag(), c.tags[i]);
            EXPECT_DOUBLE_EQ(buttons[i]->frame().width(), width);
            EXPECT_TRUE(driver->isVisible(*buttons[i]));
            EXPECT_TRUE(
                driver->exists(std::string("Button#") + std::to_string(c.tags[i]) + "/'" + c.names[i] + "'"));
        }
        auto& table = *home->tabelView();
        EXPECT_EQ(table.numberOfRowsInSection(1), c.utype == 1 ? 2 : 0) << "student news for a parent only";
        EXPECT_EQ(static_cast<bool>(home->viewForHeaderInSection(table, 1)), c.utype == 1);
    }
}

TEST_F(HomeScreenTest, EachCategoryShowsItsThreeNewestWithTheirMarksAndADotForAnyUnread) {
    // Five school notices: the oldest unread; one service notice, unread.
    for (int i = 1; i <= 5; ++i)
        storeNotice(noticeDict(30 + i, 3, "2016-05-0" + std::to_string(i) + " 08:00:00"), i == 1);
    storeNotice(noticeDict(41, 4, "2016-05-02 11:58:30"), true);
    storeNotice(noticeDict(51, 5, "2016-05-02 09:00:00")); // no such category
    showHome(2);
    auto& table = *home->tabelView();

    EXPECT_EQ(titles(table, 3), (std::vector<std::string>{"标题35", "标题34", "标题33"}));
    EXPECT_EQ(titles(table, 4), std::vector<std::string>{"标题41"});
    EXPECT_EQ(table.numberOfRowsInSection(2), 0);
    auto dotOf = [&](int section) {
        auto header = home->viewForHeaderInSection(table, section);
        for (const auto& v : header->subviews())
            if (v->frame() == ui::Rect{66, 15, 6, 6}) return !v->isHidden();
        ADD_FAILURE() << "no dot";
        return false;
    };
    EXPECT_TRUE(dotOf(3)) << "the fifth notice is unread, though not shown";
    EXPECT_TRUE(dotOf(4));
    EXPECT_FALSE(dotOf(2));
    auto cell = rowCell(table, 4, 0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->tipImage->isHidden());
    EXPECT_EQ(cell->minor->text(), "副标题41");
    EXPECT_EQ(cell->timeLab->text(), "1分钟前");
    EXPECT_TRUE(rowCell(table, 3, 0)->tipImage->isHidden());

    // Opening the unread one clears its row's mark, its section's dot and the notice dot.
    showBadgeOnItemIndex(*tabs->tabBar(), 0);
    user->unread().unReadPullCount = 2;
    user->unread().uRdHnt.set("31", 0); // the other was read elsewhere
    ASSERT_TRUE(tapRow(table, 4, 0));
    settle();
    EXPECT_FALSE(dotOf(4));
    EXPECT_TRUE(rowCell(table, 4, 0)->tipImage->isHidden());
    EXPECT_FALSE(dotShown(0));
    EXPECT_EQ(user->unread().unReadPullCount, 0u);
    EXPECT_EQ(rows("SELECT account FROM UnreadPullMsg WHERE msgid=41").front()["account"], Value(0));
}

TEST_F(HomeScreenTest, TheNewestNoticesAreStoredAndListedOnceWithoutMarks) {
    storeNotice(noticeDict(21, 2, "2016-05-01 08:00:00"));
    answers["/v4/all"] =
        Value::object({{"err", 0},
                       {"data", Value::array({noticeDict(22, 2, "2016-05-01 09:00:00"), nullptr,
                                              noticeDict(21, 2, "2016-05-01 08:00:00"),
                                              noticeDict(23, 5, "2016-05-01 10:00:00")})}});
    showHome(4);

    EXPECT_EQ(http->bodies("/v4/all"), std::vector<Value>{Value::object({{"ssid", "ssid-of-the-session"}})});
    for (const auto& r : http->requests())
        if (r.path() == "/v4/all") {
            EXPECT_EQ(r.url, "https://127.0.0.1:8090/v4/all") << "at the server's root";
        }
    // The appearance listed 21 before the answer came; each shows once, newest first.
    EXPECT_EQ(titles(*home->tabelView(), 2), (std::vector<std::string>{"标题22", "标题21"}));
    EXPECT_EQ(rows("SELECT msgid FROM NewMenu ORDER BY msgid").size(), 3u) << "category 5 is stored";
    EXPECT_TRUE(rows("SELECT msgid FROM UnreadPullMsg").empty());
    EXPECT_TRUE(user->unread().uRdHnt.empty());
    EXPECT_TRUE(logged("---NULL---"));

    // An error answer changes nothing.
    answers["/v4/all"] =
        Value::object({{"err", 5}, {"data", Value::array({noticeDict(24, 2, "2016-05-01 11:00:00")})}});
    home->loadData();
    settle();
    EXPECT_EQ(rows("SELECT msgid FROM NewMenu").size(), 3u);
}

TEST_F(HomeScreenTest, TheNewestNoticesAreWrittenOnlyWhenTheyChangeWhatTheListsWereReadFrom) {
    const Value stored =
        Value::array({noticeDict(21, 2, "2016-05-01 08:00:00"), noticeDict(22, 2, "2016-05-01 09:00:00")});
    answers["/v4/all"] = Value::object({{"err", 0}, {"data", stored}});
    showHome(4);
    Value retitled = stored;
    retitled.items()[0].set("title", "新标题");
    Value withoutRelateId = stored;
    withoutRelateId.items()[1].erase("relateId");
    const struct {
        const char* name;
        Value answer;
        bool meanwhileRecalled; // notice 21 goes between the lists' read and the answer
        bool writes;
        std::vector<std::string> titles;
    } cases[] = {
        // "deleteAfterOpen" comes as a text and is stored as a number.
        {"as stored", stored, false, false, {"标题22", "标题21"}},
        {"a title changed", retitled, false, true, {"标题22", "新标题"}},
        {"as stored, after a write", stored, true, true, {"标题22", "标题21"}},
        {"a field gone", withoutRelateId, false, true, {"标题22", "标题21"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows as the service first sent them, and the lists read from them.
        answers["/v4/all"] = Value::object({{"err", 0}, {"data", stored}});
        home->loadData();
        settle();
        home->loadDataFromDB();
        if (c.meanwhileRecalled) NoticeTables::deleteNotice(Value(21));
        const std::int64_t before = user->db->totalChanges();
        answers["/v4/all"] = Value::object({{"err", 0}, {"data", c.answer}});
        home->loadData();
        settle();
        EXPECT_EQ(user->db->totalChanges() != before, c.writes);
        EXPECT_EQ(titles(*home->tabelView(), 2), c.titles);
        EXPECT_EQ(rows("SELECT msgid FROM NewMenu").size(), 2u);
    }
    EXPECT_TRUE(rows("SELECT relateId FROM NewMenu WHERE msgid=22").front()["relateId"].isNull());
}

TEST_F(HomeScreenTest, WithoutANetworkTheHomeShowsWhatItHasAndAsksForNothing) {
    storeNotice(noticeDict(21, 2, "2016-05-01 08:00:00"));
    user->connection().networkStatus = 0;
    user->unread().unreadCount = 120;
    showHome(2);
    EXPECT_FALSE(requested("/v4/all"));
    EXPECT_FALSE(requested("/v2/getAdvertisementPic"));
    EXPECT_TRUE(fake->written().empty());
    EXPECT_EQ(titles(*home->tabelView(), 2), std::vector<std::string>{"标题21"});
    EXPECT_EQ(chatBadge(), std::optional<std::string>("99+"));
    EXPECT_EQ(home->bannerView()->imageViewAtIndex(0)->image()->name(), "bg_banner.png");
}

TEST_F(HomeScreenTest, TheBannerShowsItsPicturesAndATapOpensThePicturesOwnLink) {
    auto pics = Value::array({});
    const std::vector<std::string> links = {kWebServer + "/banner/1.html", kWebServer + "/banner/2.html",
                                            "http://elsewhere.example/ad.html"};
    for (int i = 0; i < 3; ++i)
        pics.append(Value::object({{"picUrl", kWebServer + "/banner/" + std::to_string(i + 1) + ".png"},
                                   {"url", links[static_cast<std::size_t>(i)]}}));
    answers["/v2/getAdvertisementPic"] =
        Value::object({{"err", 0}, {"data", Value::object({{"pics", pics}, {"showTime", 4}})}});
    showHome(2);
    EXPECT_EQ(http->bodies("/v2/getAdvertisementPic"),
              std::vector<Value>{Value::object(
                  {{"ssid", "ssid-of-the-session"}, {"data", Value::object({{"showType", 1}})}})});
    auto banner = home->bannerView();
    EXPECT_EQ(banner->numberOfItems(), 3);
    EXPECT_DOUBLE_EQ(banner->autoScrollTimeInterval(), 4.0);
    EXPECT_TRUE(banner->isAutoScrolling());

    // The second picture after one interval; a tap opens its link.
    driver->advance(4.0 + ui::ScrollView::kSettleDuration);
    ASSERT_EQ(banner->currentIndex(), 1);
    ASSERT_TRUE(driver->tap(banner));
    auto page = std::dynamic_pointer_cast<school::aboutWebPageViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), links[1]);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_FALSE(banner->isAutoScrolling()) << "still while the home is hidden";
    homeNav()->popViewController(false);
    settle();
    EXPECT_TRUE(banner->isAutoScrolling());

    // A link of another site opens as well (the page's bridge does not serve it).
    banner->scrollToIndex(2, false);
    ASSERT_TRUE(driver->tap(banner));
    auto elsewhere = std::dynamic_pointer_cast<school::aboutWebPageViewController>(top());
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->url(), "http://elsewhere.example/ad.html");
    homeNav()->popViewController(false);
    settle();

    // One picture: the interval stays as it was.
    answers["/v2/getAdvertisementPic"] = Value::object(
        {{"err", 0}, {"data", Value::object({{"pics", Value::array({pics.items()[0]})}, {"showTime", 9}})}});
    home->loadBannerData();
    settle();
    EXPECT_EQ(banner->numberOfItems(), 1);
    EXPECT_DOUBLE_EQ(banner->autoScrollTimeInterval(), 4.0);
}

TEST_F(HomeScreenTest, TheOfflineBannerFollowsTheNetworkWithinOneCheck) {
    showHome(2);
    auto table = home->tabelView();
    const ui::Rect shown = table->frame();
    auto reachability = env().reachability();

    reachability->setStatusForTesting(net::Reachability::NotReachable);
    driver->advance(1.9);
    EXPECT_FALSE(home->tip());
    driver->advance(0.1);
    ASSERT_TRUE(home->tip());
    EXPECT_TRUE(driver->exists(std::string("Button'") + HomePageViewController::kOfflineText + "'"));
    driver->advance(0.5);
    EXPECT_EQ(home->tip()->frame(), (ui::Rect{0, 64, 320, 44}));
    EXPECT_EQ(table->frame(), (ui::Rect{shown.x(), shown.y() + 44, shown.width(), shown.height() - 44}));
    driver->advance(4.0);
    EXPECT_EQ(table->frame().y(), shown.y() + 44) << "one banner however many checks";

    reachability->setStatusForTesting(net::Reachability::ReachableViaWWAN);
    driver->advance(2.0);
    settle();
    EXPECT_FALSE(driver->exists(std::string("Button'") + HomePageViewController::kOfflineText + "'"));
    EXPECT_EQ(table->frame(), shown);
}

TEST_F(HomeScreenTest, ACategoryOpensItsPageAndTheHomeTakesTouchesAgainOnReturn) {
    showHome(1);
    ASSERT_TRUE(driver->tap(categoryButton(3)));
    auto page = std::dynamic_pointer_cast<school::SubPageViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "学校");
    EXPECT_EQ(page->index(), 3);
    EXPECT_EQ(page->msgBelonging(), 3);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_FALSE(home->view()->isUserInteractionEnabled());
    driver->advance(0.5);
    homeNav()->popViewController(true);
    driver->advance(0.5);
    EXPECT_TRUE(home->view()->isUserInteractionEnabled());

    // The section header's bar opens the same page.
    auto header = home->tabelView()->headerViewForSection(1);
    ASSERT_TRUE(header);
    ASSERT_TRUE(driver->tap(header->subviews().back()));
    page = std::dynamic_pointer_cast<school::SubPageViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->index(), 1);
    EXPECT_EQ(page->title(), "学讯");
}

TEST_F(HomeScreenTest, AnEndedSessionNeitherChecksTheNetworkNorHearsPushes) {
    showHome(2);
    EXPECT_TRUE(home->hasCheckTimer());
    home->endSession();
    EXPECT_FALSE(home->hasCheckTimer());
    takeWritten();

    env().reachability()->setStatusForTesting(net::Reachability::NotReachable);
    driver->advance(4.0);
    EXPECT_FALSE(home->tip());
    answer(604, Value(0), Value::array({noticeDict(61, 2, "2016-05-01 08:00:00")}));
    foundation::NotificationCenter::defaultCenter().post("reloadUnreadMsg");
    EXPECT_TRUE(rows("SELECT msgid FROM NewMenu").empty());
    EXPECT_TRUE(takeWritten().empty()) << "no pull";
}

} // namespace
} // namespace home_test
