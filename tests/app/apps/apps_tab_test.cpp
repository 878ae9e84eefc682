/*
 * Tests the apps tab end to end on the fixture's fake service. They cover how the entry address is
 * built from an app's openUrl and the session id, the first load into the NewApp table and its
 * ordering, and the grid's geometry per screen size. Further tests cover offline and refused
 * loads, withdrawn apps, tile and banner taps, and the offline banner with its reachability timer.
 * Most tests change the fixture's answers, call showApps, settle and inspect the tiles, rows,
 * requests or the top of the navigation stack. Some call TearDown mid-test to show the screen
 * again from scratch.
 */
#include "apps/NewAppTable.h"
#include "apps/SDHomeGridItemModel.h"
#include "common/session/AppEntryURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/apps/apps_tab_fixture.h"

namespace apps_test {
namespace {

using school::AppEntryURL;
using school::NewAppDO;

class AppsTabTest : public AppsTabFixture {};

// In the cases, an empty value becomes the id, an existing value is replaced up to the next & or
// #, and a bare key gets "=S1D". base cuts the address at the first "=". Empty input stays empty.
TEST(AppEntryURLTest, TheSessionIdBecomesTheFirstParametersValueOrEndsAnAddressWithoutOne) {
    struct Case {
        const char* openUrl;
        const char* entry;
        const char* base;
    };
    const Case cases[] = {
        {"http://h/app?token=", "http://h/app?token=S1D", "http://h/app?token"},
        {"http://h/app?token=old&x=1", "http://h/app?token=S1D&x=1", "http://h/app?token"},
        {"http://h/app?token=old#top", "http://h/app?token=S1D#top", "http://h/app?token"},
        {"http://h/app?token", "http://h/app?token=S1D", "http://h/app?token"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openUrl);
        EXPECT_EQ(AppEntryURL::make(c.openUrl, "S1D"), c.entry);
        EXPECT_EQ(AppEntryURL::base(c.openUrl), c.base);
    }
}

// Holding getSudoku keeps the page in its empty-table state, so the indicator and request bodies
// can be checked before the answer is released.
TEST_F(AppsTabTest, TheFirstAppearanceLoadsTheAppsIntoTheTableAndShowsThemInTheirOrder) {
    answers["/v2/getAdvertisementPic"] =
        Value::object({{"err", 0}, {"data", Value::object({{"pics", Value::array({})}, {"showTime", 3}})}});
    http->hold("/v2/getSudoku");
    showApps();
    EXPECT_EQ(apps->navigationItem()->title(), "禾岚");
    EXPECT_TRUE(loading()) << "an empty table waits for the list";
    EXPECT_EQ(
        http->bodies("/v2/getSudoku"),
        std::vector<Value>{Value::object({{"ssid", kSsid}, {"data", Value::object({{"systemType", 1}})}})});
    EXPECT_EQ(
        http->bodies("/v2/getAdvertisementPic"),
        std::vector<Value>{Value::object({{"ssid", kSsid}, {"data", Value::object({{"showType", 2}})}})});

    http->release();
    settle();
    EXPECT_FALSE(loading());
    EXPECT_FALSE(apps->isFirstLoad());
    // Tiles follow orderId 1 to 6, not the order of the list that was sent.
    EXPECT_EQ(tiles(),
              (std::vector<std::string>{"成绩单", "请假条", "作业本", "外部应用", "校园新闻", "课程表"}));
    EXPECT_EQ(rows("SELECT appId FROM NewApp").size(), 6u);
    // The stored addresses are base forms in tile order: "?token=old&class=3" keeps "?token", and
    // the timetable address has no "=" so it stays whole at index 5 (orderId 6).
    EXPECT_EQ(user->web().appOpenUrlArr.items()[0], Value(std::string(kSite) + "/web/scores?token"));
    EXPECT_EQ(user->web().appOpenUrlArr.items()[5], Value(std::string(kSite) + "/web/timetable"));
    EXPECT_TRUE(driver->exists("'作业本'"));
    // The session id is masked wherever it is logged.
    EXPECT_TRUE(loggedStartingWith("九宫格请求 http://127.0.0.1:8080/v2/getSudoku --- "));
    EXPECT_FALSE(anyLogContains(kSsid));

    // Later appearances show the table and ask for nothing.
    http->clearRequests();
    showAgain();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(tiles().size(), 6u);
}

// The top inset is 15 on the 320x568 screen; on larger screens it follows the product shown. The
// side is width over columns: 375/4 = 93.75 with height 112.5. Index 5 lies in the second row for
// both 4 and 5 columns, hence y = 1.5 tile heights (168.75 on 375).
TEST_F(AppsTabTest, TilesFillFourColumnsOnPhonesAndFiveOnAPad) {
    struct Case {
        ui::Size screen;
        std::int64_t columns;
        double topInset; // of the picture inside its tile
    };
    for (const Case& c : {Case{{320, 568}, 4, 15}, Case{{375, 667}, 4, 568.0 / 667 * 1.2 * 15 * 375 / 320},
                          Case{{768, 1024}, 5, 568.0 / 1024 * 1.2 * 15 * 768 / 320}}) {
        SCOPED_TRACE(c.screen.width);
        ui::Screen::main().setSize(c.screen);
        showApps();
        auto grid = apps->gridView();
        const double side = c.screen.width / static_cast<double>(c.columns);
        EXPECT_EQ(grid->numberHorizontal(), c.columns);
        EXPECT_EQ(grid->itemSize(), (ui::Size{side, side * 1.2}));
        const auto& cells = *grid->arrayOfItemViews();
        ASSERT_EQ(cells.size(), 6u);
        EXPECT_EQ(cells[5]->center(), grid->pointInGridWithIndex(5));
        EXPECT_EQ(cells[5]->center().y, side * 1.2 * 1.5);
        auto button = cells[0]->button();
        EXPECT_EQ(button->tag(), appViewController::kTileTag);
        EXPECT_DOUBLE_EQ(button->imageEdgeInsets().top, c.topInset);
        EXPECT_EQ(button->frame().width(), side);
        // Each screen size gets a fresh screen, since showApps builds on new members.
        TearDown();
    }
}

TEST_F(AppsTabTest, WithoutNetworkOrSessionTheTableShowsAndNothingIsAsked) {
    // The table is filled directly; 成绩单 (orderId 1) precedes 作业本 (orderId 3).
    school::NewAppTable::replaceAll(Value::array({sixApps()[0], sixApps()[1]}).items());
    user->connection().networkStatus = 0;
    showApps();
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(loading());
    EXPECT_EQ(tiles(), (std::vector<std::string>{"成绩单", "作业本"}));
    TearDown();

    user->connection().networkStatus = 2;
    // Online but without a session id, no request goes out either.
    user->setSsid("");
    showApps();
    EXPECT_TRUE(requests().empty());

    // And a first appearance offline with an empty table shows no tiles and no indicator.
    ASSERT_TRUE(user->db->run("DELETE FROM NewApp"));
    user->connection().networkStatus = 0;
    TearDown();
    showApps();
    EXPECT_TRUE(tiles().empty());
    EXPECT_FALSE(loading());
}

// Error 5 is a refusal. The existing rows and tiles stay, and the first-load flag stays set.
TEST_F(AppsTabTest, ErrorsKeepTheTilesAndOnlyATransportFailureAsksAgain) {
    showApps();
    ASSERT_EQ(tiles().size(), 6u);
    TearDown();

    // A refusal: the table and the tiles stay, and the list is not asked for again.
    answers["/v2/getSudoku"] = appsAnswer({}, 5);
    showApps();
    EXPECT_FALSE(loading());
    EXPECT_EQ(tiles().size(), 6u);
    EXPECT_TRUE(apps->isFirstLoad());
    TearDown();

    // A transport failure: asked again at the next appearance.
    answers.erase("/v2/getSudoku");
    showApps();
    EXPECT_TRUE(apps->isFirstLoad());
    EXPECT_TRUE(logged("Error: Could not connect to server"));
    EXPECT_EQ(tiles().size(), 6u);
    // At the next appearance the list is asked for once, and its single app replaces the six.
    answers["/v2/getSudoku"] = appsAnswer({sixApps()[0]});
    http->clearRequests();
    showAgain();
    EXPECT_EQ(http->count("/v2/getSudoku"), 1u);
    EXPECT_EQ(tiles(), std::vector<std::string>{"作业本"});
}

TEST_F(AppsTabTest, AWithdrawnAppLeavesTableAndTilesAndAnEmptyListEmptiesBoth) {
    showApps();
    ASSERT_EQ(tiles().size(), 6u);
    std::vector<Value> five = sixApps();
    five.erase(five.begin()); // the homework app is withdrawn
    // An id listed twice keeps the later item.
    five.push_back(appItem(33, 0, "新课程表", std::string(kSite) + "/web/timetable"));
    answers["/v2/getSudoku"] = appsAnswer(five);
    apps->loadApplicationData();
    settle();
    EXPECT_EQ(tiles(), (std::vector<std::string>{"新课程表", "成绩单", "请假条", "外部应用", "校园新闻"}));
    EXPECT_EQ(rows("SELECT appId FROM NewApp WHERE appId=31").size(), 0u);

    // An empty list with err 0 clears the table, the tiles and the stored addresses.
    answers["/v2/getSudoku"] = appsAnswer({});
    apps->loadApplicationData();
    settle();
    EXPECT_TRUE(rows("SELECT appId FROM NewApp").empty());
    EXPECT_TRUE(tiles().empty()) << "no tile opens an app the service no longer lists";
    EXPECT_TRUE(user->web().appOpenUrlArr.items().empty());
}

TEST_F(AppsTabTest, ATileOpensItsAppWithTheSessionIdOnlyOnTheServicesOwnPages) {
    showApps();
    struct Case {
        const char* tile;
        std::string url;
    };
    const std::string site = kSite;
    // The id becomes the value of the first parameter on this site. The timetable address has no
    // "=", so "=" plus the id is appended. The other host's address opens unchanged.
    const Case cases[] = {
        {"作业本", site + "/apps/homework/index.html?ssid=" + kSsid},
        {"成绩单", site + "/web/scores?token=" + kSsid + "&class=3"},
        {"课程表", site + "/web/timetable=" + kSsid},
        {"外部应用", "http://elsewhere.example/app?token="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        auto cell = cellTitled(c.tile);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(cell->button()));
        settle();
        auto page = std::dynamic_pointer_cast<school::aboutWebPageViewController>(top());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->url(), c.url);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        apps->navigationController()->popViewController(false);
        settle();
    }
    // The id went into every address above yet appears in no log line.
    EXPECT_FALSE(anyLogContains(kSsid));
}

// An empty address and a javascript: address both leave the apps page on top.
TEST_F(AppsTabTest, AnAppWithoutAWebAddressOpensNothing) {
    answers["/v2/getSudoku"] =
        appsAnswer({appItem(40, 1, "空地址", ""), appItem(41, 2, "脚本", "javascript:alert(1)?x=")});
    showApps();
    for (const char* tile : {"空地址", "脚本"}) {
        auto cell = cellTitled(tile);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(cell->button()));
        settle();
        EXPECT_EQ(top(), apps);
    }
}

// Banner links open as given, even with an empty "ssid=".
TEST_F(AppsTabTest, TheBannerShowsItsPicturesAndOpensTheirLinksUnchanged) {
    const std::string site = kSite;
    auto pics = Value::array(
        {Value::object({{"picUrl", site + "/banner/4.png"}, {"url", site + "/banner/4.html?ssid="}}),
         Value::object({{"picUrl", site + "/banner/5.png"}, {"url", ""}})});
    answers["/v2/getAdvertisementPic"] =
        Value::object({{"err", 0}, {"data", Value::object({{"pics", pics}, {"showTime", 3}})}});
    showApps();
    auto banner = apps->bannerView();
    EXPECT_EQ(banner->imageURLs(),
              (std::vector<std::string>{site + "/banner/4.png", site + "/banner/5.png"}));
    EXPECT_DOUBLE_EQ(banner->autoScrollTimeInterval(), 3.0);
    EXPECT_FALSE(apps->isFirstLoadPic());
    // Full width by 95 on the default 320-wide screen.
    EXPECT_EQ(banner->frame(), (ui::Rect{0, 0, 320, 95}));

    ASSERT_TRUE(driver->tap(banner));
    settle();
    auto page = std::dynamic_pointer_cast<school::aboutWebPageViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), site + "/banner/4.html?ssid=");
    apps->navigationController()->popViewController(false);
    settle();

    // The second picture's link is empty.
    banner->scrollToIndex(1, false);
    ASSERT_TRUE(driver->tap(banner));
    settle();
    EXPECT_EQ(top(), apps) << "a picture without a link opens nothing";

    // An answer without pictures leaves the carousel as it was.
    answers["/v2/getAdvertisementPic"] =
        Value::object({{"err", 0}, {"data", Value::object({{"pics", Value::array({})}, {"showTime", 3}})}});
    // An answer with no pictures keeps the two items already shown.
    apps->loadBannerData();
    settle();
    EXPECT_EQ(banner->numberOfItems(), 2);
}

TEST_F(AppsTabTest, TheOfflineBannerFollowsTheNetworkWhileTheTabShows) {
    showApps();
    auto content = apps->contentView();
    const ui::Rect shown = content->frame();
    // Below the 64-point bar and above the 49-point tab bar: 568 − 64 − 49 = 455.
    EXPECT_EQ(shown, (ui::Rect{0, 64, 320, 568 - 64 - 49}));
    auto reachability = env().reachability();

    reachability->setStatusForTesting(net::Reachability::NotReachable);
    // After a 2-second check finds no network, the banner button appears. Half a second later it
    // sits at y 64, and the content moves down 44 and shrinks by 44.
    driver->advance(2.0);
    ASSERT_TRUE(apps->tip());
    EXPECT_TRUE(driver->exists(std::string("Button'") + appViewController::kOfflineText + "'"));
    driver->advance(0.5);
    EXPECT_EQ(apps->tip()->frame(), (ui::Rect{0, 64, 320, 44}));
    EXPECT_EQ(content->frame(), (ui::Rect{0, 64 + 44, 320, shown.height() - 44}));
    driver->advance(4.0);
    // Later checks while still offline add no second banner.
    EXPECT_EQ(content->frame().y(), 64 + 44) << "one banner however many checks";

    reachability->setStatusForTesting(net::Reachability::ReachableViaWWAN);
    driver->advance(2.5);
    settle();
    EXPECT_FALSE(apps->tip());
    EXPECT_FALSE(driver->exists(std::string("Button'") + appViewController::kOfflineText + "'"));
    EXPECT_EQ(content->frame(), shown);

    // Out of the window the checks stop, and again on log-out; they hold the screen weakly.
    tabs->setSelectedIndex(0);
    settle();
    EXPECT_FALSE(apps->hasCheckTimer());
    tabs->setSelectedIndex(2);
    settle();
    EXPECT_TRUE(apps->hasCheckTimer());
    foundation::NotificationCenter::defaultCenter().post("LogOut");
    EXPECT_FALSE(apps->hasCheckTimer());

    // After the screen is released the page must be freed, so the restarted timer cannot be
    // holding it strongly.
    std::weak_ptr<appViewController> weak = apps;
    tabs->setSelectedIndex(0);
    settle();
    tabs->setSelectedIndex(2);
    settle();
    TearDown();
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace apps_test

namespace apps_test {
namespace {

// Nulls read as empty text and missing keys as nothing. imageResString comes from its own key even
// when an icon key is present.
TEST(HomeGridItemModelTest, FieldsComeFromTheirKeysNullsAsEmptyTextsMissingOnesAsNothing) {
    const auto model =
        school::SDHomeGridItemModel::initWithDict(Value::object({{"appId", "31"},
                                                                 {"name", "作业本"},
                                                                 {"imageResString", "http://h/i.png"},
                                                                 {"icon", "http://h/other.png"},
                                                                 {"openUrl", "http://h/app?token="},
                                                                 {"orderId", 2},
                                                                 {"screens", nullptr},
                                                                 {"author", nullptr}}));
    EXPECT_EQ(model.ID, Value("31"));
    EXPECT_EQ(model.title, Value("作业本"));
    EXPECT_EQ(model.imageResString, Value("http://h/i.png")) << "read from its own key, not the icon";
    EXPECT_EQ(model.openUrl, Value("http://h/app?token="));
    EXPECT_EQ(model.orderId, Value(2));
    EXPECT_EQ(model.screens, Value(""));
    EXPECT_EQ(model.author, Value(""));
    EXPECT_TRUE(model.clientId.isNothing());
    EXPECT_TRUE(model.destinationClass.empty());
}

} // namespace
} // namespace apps_test
