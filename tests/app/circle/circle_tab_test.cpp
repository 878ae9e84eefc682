// The circle tab's feed page: rows from the cache, pulls, row taps, the feed-change notices,
// the offline banner and the circle dot.

#include "circle/DetailViewController.h"
#include "circle_tab_fixture.h"
#include "common/session/Notifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Renderer.h"

namespace circle_tab_test {
namespace {

using CircleTabTest = CircleTabFixture;

TEST_F(CircleTabTest, CachedRowsShowAtOnceNewestFirstWithoutAskingTheServer) {
    cachePost(41, "2026-12-14 09:00:00");
    cachePost(42, "2026-12-15 08:00:00");
    showCircle();
    // 42 is the newer of the two, so it comes first. The cache alone fills the rows: no feed
    // request is made, no HUD is left and the empty label is not shown.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"42", "41"}));
    EXPECT_EQ(http->count(kLookBlogPath), 0u);
    EXPECT_FALSE(page->HUD());
    EXPECT_FALSE(page->emptyLabel()->superview());
    ASSERT_TRUE(driver->exists("YMTableViewCell"));
    // Each row as tall as its cell lays itself out.
    auto& table = *page->tableView();
    // The page's row height equals what the cell computes for the row's data, and a post with text
    // is over 100 points tall.
    const double height = *page->heightForRowAtIndexPath(table, ui::IndexPath{0, 0});
    EXPECT_EQ(height, YMTableViewCell::heightForRow(*page->tableDataSource()[0]));
    EXPECT_GT(height, 100);
}

TEST_F(CircleTabTest, AnEmptyCacheAsksTheServerOnlineAndShowsTheEmptyLabelOffline) {
    // Each case gives the network status, then the feed requests and rows expected. Online (2)
    // makes one request that brings post 77 as one row. Offline (0) makes no request and shows no
    // rows.
    struct Case {
        std::int64_t networkStatus;
        std::size_t requests;
        std::size_t rows;
    };
    for (const Case& c : {Case{2, 1, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.networkStatus);
        user->connection().networkStatus = c.networkStatus;
        http->clearRequests();
        answers[kLookBlogPath] = Value::object(
            {{"err", 0},
             {"data", Value::object({{"list", Value::array({feedItem(77, "2026-12-15 09:00:00")})}})}});
        // Post 77 is removed from the cache, so neither pass finds it already stored and the
        // online pass gets it only from the server.
        CircleCache::current().deletePost(Value(77));
        showCircle();
        EXPECT_EQ(http->count(kLookBlogPath), c.requests);
        EXPECT_EQ(page->tableDataSource().size(), c.rows);
        EXPECT_FALSE(page->HUD()) << "the wait ends either way";
        // The empty label sits in the table exactly when there are no rows.
        EXPECT_EQ(page->emptyLabel()->superview() == page->tableView().get(), c.rows == 0);
        // The tab is torn down inside the loop, so the next pass builds a fresh page.
        TearDown();
    }
}

TEST_F(CircleTabTest, SelectingARowOpensTheDetailOfAPublishedPostOnlyAndScrollsBackToIt) {
    for (int day = 1; day <= 6; ++day)
        cachePost(40 + day, "2026-12-0" + std::to_string(day) + " 09:00:00");
    // The unsent own post, with the default state "2", is the newest row, so it takes row 0.
    cacheUnsent("-1234567", "2026-12-15 09:00:00", {});
    showCircle();
    ASSERT_EQ(rowIds().size(), 7u);
    ASSERT_EQ(rowIds()[0], "-1234567");
    auto& table = *page->tableView();

    // A failed own post opens nothing; nor does anything without a network.
    page->didSelectRowAtIndexPath(table, ui::IndexPath{0, 0});
    user->connection().networkStatus = 0;
    page->didSelectRowAtIndexPath(table, ui::IndexPath{0, 1});
    settle();
    EXPECT_EQ(top(), page);
    EXPECT_EQ(toasts(), (std::vector<std::string>{NewFriendViewController::kNoConnection}));

    user->connection().networkStatus = 2;
    page->didSelectRowAtIndexPath(table, ui::IndexPath{0, 1});
    settle();
    auto detail = std::dynamic_pointer_cast<DetailViewController>(top());
    ASSERT_TRUE(detail);
    // The detail page holds the very row object of the feed, not a copy, so its changes reach the
    // row.
    EXPECT_EQ(detail->shuoshuo(), page->tableDataSource()[1]);
    EXPECT_EQ(detail->shuoshuo()->messageBody().postId, "46");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    back();
    driver->advance(0.5);
    // After coming back, the table scrolls so that row 1's top sits at the content offset.
    EXPECT_EQ(table.contentOffset().y, table.rectForRowAtIndexPath(ui::IndexPath{0, 1}).y());
}

TEST_F(CircleTabTest, FeedChangeNoticesChangeTheRowsTheyName) {
    cachePost(41, "2026-12-14 09:00:00");
    cachePost(42, "2026-12-14 10:00:00", 10101);
    cachePost(43, "2026-12-14 11:00:00");
    showCircle();
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Sends a kUpdataDatasource notice with its type, id and info, then settles so the page has
    // acted on it.
    auto post = [&](const char* type, Value id, Value info) {
        center.post(
            Notifications::kUpdataDatasource, {},
            Value::object({{"notiType", type}, {"notiId", std::move(id)}, {"notiInfo", std::move(info)}}));
        settle();
    };
    // Icon and nick notices carry no id. Only rows whose posterUid is the user's "10101", here
    // post 42, take the new icon and nick.
    post("changIcon", Value(), Value("new-icon"));
    post("changNick", Value(), Value("新名字"));
    for (const auto& row : page->tableDataSource()) {
        const WFMessageBody& body = row->messageBody();
        EXPECT_EQ(body.posterImgstr == "new-icon", body.posterUid == "10101") << body.postId;
        EXPECT_EQ(body.posterNick == "新名字", body.posterUid == "10101") << body.postId;
    }

    // The detail page changed the post it shares with the row: the row is measured again.
    page->tableDataSource()[2]->messageBody().posterFavour->push_back("静静");
    page->tableDataSource()[2]->messageBody().favourUidArray->push_back("10102");
    const auto shared = page->tableDataSource()[2];
    const float before = page->tableDataSource()[2]->favourHeight;
    post("praise", Value(41), Value());
    EXPECT_GT(page->tableDataSource()[2]->favourHeight, before);
    EXPECT_EQ(page->tableDataSource()[2], shared) << "the row the detail page holds stays the row";

    // A delete for the unknown id 99 and a notice of an unknown type both leave the rows alone;
    // the delete for 42 then removes only that row.
    post("delete", Value(99), Value());
    post("unknown", Value(43), Value());
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"43", "42", "41"}));
    post("delete", Value(42), Value());
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"43", "41"}));
}

TEST_F(CircleTabTest, ARebuildNoticeReadsTheCacheAgain) {
    cachePost(41, "2026-12-14 09:00:00");
    showCircle();
    cachePost(44, "2026-12-15 09:00:00");
    // This is the kUpdateDatasource notice, not the kUpdataDatasource of the change notices. With
    // setCanReaload(false) set, it still picks up post 44, stored after the tab was shown.
    LoadMessageModel::sharedModel()->setCanReaload(false);
    foundation::NotificationCenter::defaultCenter().post(Notifications::kUpdateDatasource);
    settle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"44", "41"}));
}

TEST_F(CircleTabTest, APullClearsTheCircleDotAndAsksForTheNewestPostsAfterTwoSeconds) {
    cachePost(41, "2026-12-14 09:00:00");
    user->unread().unReadBlogCount = 3;
    showCircle();
    answers[kLookBlogPath] = Value::object(
        {{"err", 0},
         {"data", Value::object({{"list", Value::array({feedItem(45, "2026-12-15 10:00:00")})}})}});
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    // The pull clears the unread count at once, both on the user and in the defaults as the text
    // "0".
    EXPECT_EQ(user->unread().unReadBlogCount, 0u);
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("unReadBlogCount"), Value("0"));
    // The feed request waits two seconds: none has gone out at 1.9 seconds, and one has by 2.1
    // seconds. New post 45 then lands on top and the header control stops.
    driver->advance(1.9);
    EXPECT_EQ(http->count(kLookBlogPath), 0u);
    driver->advance(0.2);
    settle();
    EXPECT_EQ(http->count(kLookBlogPath), 1u);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"45", "41"}));
    EXPECT_FALSE(page->tableView()->headerRefresh()->isRefreshing());
}

// Wraps a list in the same err 0, data.list shape as the defaults in SetUp.
Value listAnswer(Value list) {
    return Value::object({{"err", 0}, {"data", Value::object({{"list", std::move(list)}})}});
}

TEST_F(CircleTabTest, APullRenewsThePraiseAndCommentsShownAndAPageAddsOnlyItsOwnRows) {
    cachePost(41, "2026-12-14 09:00:00");
    cachePost(42, "2026-12-14 10:00:00");
    showCircle();
    // Since then another parent praised 42 and commented on 41; no post is newer.
    answers[kLookBlogPath] = listAnswer(Value::array({}));
    // One praiser of 42 and one comment on 41. After the pull these show as 42's posterFavour,
    // "静静", and 41's one reply, "收到".
    answers["/v2/blog/GetMorePraiseComment"] = listAnswer(Value::array({Value::object(
        {{"postId", 42},
         {"rateCnt", 1},
         {"list", Value::array({Value::object({{"uid", 10102}, {"xm", "陈静"}, {"nick", "静静"}})})}})}));
    answers["/v2/blog/GetMoreComment"] = listAnswer(Value::array(
        {Value::object({{"postId", 41},
                        {"list", Value::array({Value::object({{"id", 901},
                                                              {"uid", 10102},
                                                              {"xm", "陈静"},
                                                              {"nick", "静静"},
                                                              {"content", "收到"},
                                                              {"sendTime", "2026-12-15 08:00:00"}})})}})}));
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    driver->advance(2.1);
    settle();
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"42", "41"}));
    EXPECT_EQ(*page->tableDataSource()[0]->messageBody().posterFavour, std::vector<std::string>{"静静"});
    ASSERT_EQ(page->tableDataSource()[1]->messageBody().posterReplies->size(), 1u);
    EXPECT_EQ(page->tableDataSource()[1]->messageBody().posterReplies->front().replyInfo, "收到");
    EXPECT_FALSE(page->tableView()->headerRefresh()->isRefreshing());

    // A pull at the bottom brings a page of older posts: it asks for their praise and comments
    // only, and the rows shown stay the objects they were.
    const auto shown = page->tableDataSource();
    answers[kLookBlogPath] =
        listAnswer(Value::array({feedItem(40, "2026-12-13 10:00:00"), feedItem(39, "2026-12-13 09:00:00")}));
    http->clearRequests();
    ASSERT_TRUE(driver->pullUp(page->tableView()));
    driver->advance(2.1);
    settle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"42", "41", "40", "39"}));
    EXPECT_EQ(page->tableDataSource()[0], shown[0]);
    EXPECT_EQ(page->tableDataSource()[1], shown[1]);
    const auto asked = http->bodies("/v2/blog/GetMorePraiseComment");
    ASSERT_EQ(asked.size(), 1u);
    // The praise request lists only the new posts, 40 and 39, with their ids as texts. The comment
    // request also lists just these two.
    EXPECT_EQ(asked[0]["data"]["list"],
              Value::array({Value::object({{"postId", "40"}}), Value::object({{"postId", "39"}})}));
    EXPECT_EQ(http->bodies("/v2/blog/GetMoreComment").at(0)["data"]["list"].size(), 2u);
    EXPECT_FALSE(page->tableView()->footerRefresh()->isRefreshing());

    // Nothing older: the pull ends, the rows stay as they are and nothing more is asked.
    const auto four = page->tableDataSource();
    // An empty older page makes one feed request and no praise or comment request, and it leaves
    // the very same row objects.
    answers[kLookBlogPath] = listAnswer(Value::array({}));
    http->clearRequests();
    ASSERT_TRUE(driver->pullUp(page->tableView()));
    driver->advance(2.1);
    settle();
    EXPECT_EQ(page->tableDataSource(), four);
    EXPECT_EQ(http->count(kLookBlogPath), 1u);
    EXPECT_EQ(http->count("/v2/blog/GetMorePraiseComment") + http->count("/v2/blog/GetMoreComment"), 0u);
    EXPECT_FALSE(page->tableView()->footerRefresh()->isRefreshing());
}

TEST_F(CircleTabTest, APullWhileAPostIsOnItsWayOnlyEndsTheControl) {
    cachePost(41, "2026-12-14 09:00:00");
    showCircle();
    // The publish request is held, and its answer is Nothing, so the own post stays sending for
    // the rest of the test.
    http->hold(kPublishPath);
    answers[kPublishPath] = Value();
    ownPost("-0000001", 0);
    ASSERT_TRUE(page->isSending());
    http->clearRequests();
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    driver->advance(2.1);
    settle();
    // A pull during the send asks the server for nothing but still stops the header control. The
    // sending own post stays on top.
    EXPECT_EQ(http->count(kLookBlogPath), 0u);
    EXPECT_FALSE(page->tableView()->headerRefresh()->isRefreshing());
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"-0000001", "41"}));
}

TEST_F(CircleTabTest, TheOfflineBannerFollowsTheNetworkWhileTheTabShowsAndAfterComingBack) {
    cachePost(41, "2026-12-14 09:00:00");
    showCircle();
    const ui::Rect shown = page->tableView()->frame();
    auto reachability = env().reachability();
    reachability->setStatusForTesting(net::Reachability::NotReachable);
    // After 2.5 seconds offline, a 44-point banner sits at y 64 and the table moves down by the
    // same 44 points.
    driver->advance(2.5);
    ASSERT_TRUE(page->offlineBanner());
    EXPECT_EQ(page->offlineBanner()->frame(), (ui::Rect{0, 64, 320, 44}));
    EXPECT_EQ(page->tableView()->frame().y(), shown.y() + 44);

    // Away to another screen and back: the checks go on.
    page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath{0, 0});
    settle();
    EXPECT_FALSE(page->hasCheckTimer());
    back();
    EXPECT_TRUE(page->hasCheckTimer());
    reachability->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    // Back on WiFi, 2.1 seconds later the banner is gone and the table has its first frame again.
    driver->advance(2.1);
    EXPECT_FALSE(page->offlineBanner());
    EXPECT_EQ(page->tableView()->frame(), shown);
}

TEST_F(CircleTabTest, AFailedPraiseOrCommentListEndsThePullAndTheWait) {
    showCircle();
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    ASSERT_TRUE(page->tableView()->headerRefresh()->isRefreshing());
    // The timeout notice alone ends the pull and leaves no HUD.
    foundation::NotificationCenter::defaultCenter().post(Notifications::kRequestTimedOut);
    settle();
    EXPECT_FALSE(page->tableView()->headerRefresh()->isRefreshing());
    EXPECT_FALSE(page->HUD());
}

TEST_F(CircleTabTest, TheWaitShowsOnTheWhitePageAndTheHeaderKeepsItsPicturesWithoutTheUsersOwn) {
    // The wait shows while the tab loads (and fades once the rows are there): as it stands
    // at its full show, its panel stands out from the white page.
    showCircle();
    std::shared_ptr<ui::ProgressHUD> hud;
    for (const auto& v : page->view()->subviews())
        if (auto found = std::dynamic_pointer_cast<ui::ProgressHUD>(v)) hud = found;
    ASSERT_TRUE(hud);
    // The alpha is forced to 1 to sample the panel at its full show. The pixel 12 points inside
    // the panel must sum under 2.4, an average below 0.8 per channel, so it is darker than the
    // white page.
    hud->setAlpha(1);
    const auto snapshot = ui::Renderer::snapshot(*page->view())->toImage();
    const ui::Rect panel = hud->convertRect(hud->panelFrame(), page->view().get());
    const graphics::Color shown =
        snapshot->pixelAt(static_cast<int>(panel.x() + 12), static_cast<int>(panel.y() + 12));
    EXPECT_LT(shown.r + shown.g + shown.b, 3 * 0.8);

    // A user without a head picture or a cover of their own (a new user): the header's
    // silhouette and cover, not an empty square.
    ASSERT_FALSE(user->iconImageView()->image());
    EXPECT_TRUE(page->headerView()->iconBtn->backgroundImage(ui::ControlState::Normal));
    EXPECT_TRUE(page->headerView()->backgroundView->image());
}

TEST_F(CircleTabTest, AfterTheComposePageTheFeedRestsAtItsTop) {
    cachePost(41, "2026-12-14 09:00:00");
    showCircle();
    driver->advance(0.5);
    // The add-post button is found by its tag and tapped, which pushes the compose page.
    ASSERT_TRUE(driver->tap("#" + std::to_string(NewFriendViewController::kAddPostTag)));
    driver->advance(0.5);
    ASSERT_TRUE(std::dynamic_pointer_cast<DeliverViewController>(top()));
    ASSERT_TRUE(driver->tap(nav()->navigationBar()->backButton()));
    driver->advance(0.5);
    ASSERT_EQ(top(), page);
    // Not 64 points down with the pull strip showing under the bar.
    EXPECT_EQ(page->tableView()->contentOffset(), page->tableView()->minContentOffset());
}

TEST_F(CircleTabTest, OneTapOnAPictureOpensTheViewerAloneWhichPagesThroughThePostsPictures) {
    Value item = feedItem(41, "2026-12-14 09:00:00");
    // Three picture keys, so the cell shows three images and the viewer counts "n/3".
    item.set("files", Value::array({Value("pic-0"), Value("pic-1"), Value("pic-2")}));
    CircleCache::current().storeFeedPost(item);
    showCircle();
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->imageArray().size(), 3u);

    // Tapping the second picture opens the viewer at index 1 and shows "2/3". The page stays on
    // top, so the tap did not select the row.
    ASSERT_TRUE(driver->tap(cell->imageArray()[1]));
    driver->advance(0.5);
    auto browser = driver->findAs<ui::PhotoBrowser>("PhotoBrowser");
    ASSERT_TRUE(browser);
    EXPECT_EQ(top(), page) << "the picture's tap is not the row's";
    EXPECT_EQ(browser->currentPhotoIndex(), 1u);
    EXPECT_TRUE(driver->exists("'2/3'"));

    // A swipe turns the page; past the last one there is nothing more.
    for (std::size_t expected : {2u, 2u}) {
        ASSERT_TRUE(driver->pan(browser->photoView(), {-200, 0}));
        driver->advance(0.5);
        EXPECT_EQ(browser->currentPhotoIndex(), expected);
    }
    EXPECT_TRUE(driver->exists("'3/3'"));
    // A right swipe goes back to index 1, whose view is the pager's second subview.
    ASSERT_TRUE(driver->pan(browser->photoView(), {200, 0}));
    driver->advance(0.5);
    EXPECT_EQ(browser->currentPhotoIndex(), 1u);
    EXPECT_EQ(browser->photoView(), browser->pager()->subviews()[1]);

    // A tap closes it, and the feed is as it was.
    ASSERT_TRUE(driver->tap(browser->photoView()));
    driver->advance(0.5);
    EXPECT_FALSE(driver->exists("PhotoBrowser"));
    EXPECT_EQ(top(), page);
}

} // namespace
} // namespace circle_tab_test
