/*
 * Tests launch and lifecycle handling through AppDelegate on a fake long connection and a fake
 * HTTP transport. The stored "oldVersion" decides the first screen: the same version leads to the
 * log-in stack, and a different or missing one leads to the new-feature pager. Other tests cover
 * what a new version clears and keeps, how the account map and the device token are loaded or
 * made, and how reachability, activity changes, remote notifications and termination are handled.
 * The fixture answers only the version-check URL and counts those requests. Stored state must be
 * written before launch(), because the delegate reads it while launching.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ObjectStore.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/DRNewFeatureCell.h"
#include "shell/DRNewFeatureController.h"
#include "shell/HtmlDatabase.h"
#include "shell/LoginViewController.h"
#include "tests/support/guide_fixture.h"
#include "tests/support/longconn_fixture.h"

using namespace school;

using longconn_test::LongConnFixture;

namespace {

class StartupTest : public LongConnFixture {
protected:
    void SetUp() override {
        LongConnFixture::SetUp();
        // A 375 by 667 screen is screen class 4, which the pager's picture names below rely on.
        ui::Screen::main().setSize({375, 667});
        // The API server, which counts the version checks it is asked for.
        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            // Every other request fails at the transport, so only the version endpoint can be
            // answered and counted.
            if (request.url != "http://127.0.0.1:8080/v2/app/version")
                return net::FakeHttpTransport::transportFailure();
            ++versionChecks;
            return net::FakeHttpTransport::json(foundation::Value::object({{"status", 0}}));
        });
        // Pointing the API server at the responder's host makes the version check land on the one
        // URL answered above.
        foundation::Config config = AppConfig::current();
        config.apiServer = "http://127.0.0.1:8080/v2";
        AppConfig::set(config);
    }

    // A new start of the program on the same data root and screen.
    void restartApp() {
        // The old delegate is released before the fixture restarts on the same data root, and the
        // screen size is set again so each launch sees the same screen.
        delegate.reset();
        LongConnFixture::restartApp();
        ui::Screen::main().setSize({375, 667});
    }

    // A launch as the program makes it, on a delegate of its own.
    void launch() {
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch());
        loop.runUntilIdle();
    }

    // After the toast's fade-in.
    bool shows(const std::string& text) {
        // Visible texts are read only after 0.3 s, so a toast that is still fading in is already
        // on screen.
        loop.advance(core::seconds(0.3));
        ui::test::Driver driver(delegate->window());
        const auto texts = driver.visibleTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The checks asked for once the loop has run what is ready.
    int versionChecksAnswered() {
        // Running the loop first lets a pending version-check request be answered before the count
        // is read.
        loop.runUntilIdle();
        return versionChecks;
    }

    std::shared_ptr<AppDelegate> delegate;
    int versionChecks = 0;
};

TEST_F(StartupTest, SameVersionShowsTheLogInScreenAndAKeyWindow) {
    (void)foundation::UserDefaults::standard().setObject("oldVersion", AppDelegate::shortVersion());
    launch();
    ASSERT_TRUE(delegate->nav());
    EXPECT_EQ(delegate->window()->rootViewController<ui::NavigationController>(), delegate->nav());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->window()->frame().size, (graphics::Size{375, 667}));
    // The long connection's services, but no connection yet.
    EXPECT_TRUE(delegate->heartBeatTimer() && delegate->heartBeatTimer()->isValid());
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey("heartbeat").isNil());
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->connectCount(), 0);
    EXPECT_FALSE(user->connection().isKeepOnline);
    EXPECT_TRUE(delegate->reachability()->isNotifying());
}

TEST_F(StartupTest, TheSameVersionChecksItAndOpensTheGuidePageDatabase) {
    (void)foundation::UserDefaults::standard().setObject("oldVersion", AppDelegate::shortVersion());
    launch();
    EXPECT_EQ(versionChecksAnswered(), 1);
    ASSERT_TRUE(user->web().Htmldb && user->web().Htmldb->isOpen());
    EXPECT_EQ(user->paths().HtmldbPath,
              foundation::Paths::documentsDirectory() + "/htmlDatabase/htmlDatabase.db");
    EXPECT_TRUE(user->web().Htmldb->query("SELECT * FROM htmlInfo"));
}

TEST_F(StartupTest, AGuidePageDueAtStartShowsOverTheLogInScreen) {
    (void)foundation::UserDefaults::standard().setObject("oldVersion", AppDelegate::shortVersion());
    // Left by an earlier run: the row and the page's folder.
    HtmlDatabase::openHtmlDatabase();
    HtmlDatabase::createDataTable();
    guide_test::storeGuidePage(7, 1, "2000-01-01 00:00:00", "2099-12-31 23:59:59", 3,
                               "<html><body>开学啦</body></html>");
    user->web().Htmldb.reset();

    launch();
    ui::test::Driver driver(delegate->window());
    driver.advance(0.5);
    EXPECT_TRUE(driver.exists("WebView")) << driver.dump();
    // The skip button's label counts down from the 3 given to storeGuidePage, so after half a
    // second either 3 or 2 is accepted.
    EXPECT_TRUE(driver.exists("Button'跳过 3'") || driver.exists("Button'跳过 2'")) << driver.dump();
}

TEST_F(StartupTest, ANewVersionShowsThePagerWhoseLastPageLeadsToTheLogInScreen) {
    // No "oldVersion" is stored, so this launch is a new version: the pager becomes the root and
    // no navigation stack exists yet.
    launch();
    auto pager = delegate->window()->rootViewController<DRNewFeatureController>();
    ASSERT_TRUE(pager);
    EXPECT_FALSE(delegate->nav());
    ui::test::Driver driver(delegate->window());
    driver.settle();
    auto collection = pager->collectionView();
    EXPECT_EQ(collection->numberOfItemsInSection(0), 5);
    EXPECT_TRUE(collection->isPagingEnabled());
    auto control = pager->control();
    ASSERT_TRUE(control);
    // The dots are centred horizontally and sit 30 points above the bottom: (187.5, 637) on this
    // screen.
    EXPECT_EQ(control->center(), (graphics::Point{375 * 0.5, 667 - 30}));
    EXPECT_EQ(control->superview(), collection->superview()) << "the dots lie above the pages";
    // As the last subview of the pages' superview, the dots are drawn above the collection.
    EXPECT_EQ(collection->superview()->subviews().back(), control);
    EXPECT_EQ(versionChecks, 0) << "not before the start button";

    // Swiped page by page: the picture of the page for this screen, the dots until the last
    // page, the start button only there.
    for (int page = 0; page < 5; ++page) {
        // Each page is one screen width, so an offset of 375 times the page number shows that
        // page.
        collection->setContentOffset({375.0 * page, 0});
        driver.settle();
        auto cell =
            std::dynamic_pointer_cast<DRNewFeatureCell>(collection->cellForItemAtIndexPath({0, page}));
        ASSERT_TRUE(cell) << page;
        // Pictures are named by page number and screen class: page 0 on this screen is "1-4.png".
        EXPECT_EQ(cell->imageView()->image()->name(), std::to_string(page + 1) + "-4.png");
        EXPECT_EQ(cell->imageView()->frame(), (graphics::Rect{0, 0, 375, 667}));
        EXPECT_EQ(driver.isVisible(*cell->startButton()), page == 4) << page;
        EXPECT_EQ(control->currentPage(), page);
        EXPECT_EQ(driver.isVisible(*control), page != 4) << page;
        // The dots' origin in window coordinates equals their frame's x, which shows they are not
        // inside the scrolled content.
        EXPECT_EQ(control->convertPoint({0, 0}, delegate->window().get()).x, control->frame().x())
            << "the dots stay in place while the pages move";
    }
    auto cell = std::dynamic_pointer_cast<DRNewFeatureCell>(collection->cellForItemAtIndexPath({0, 4}));
    // The start button's picture is number 6 for the same screen class, 4, and its centre lies at
    // 90% of the height: (187.5, 600.3).
    EXPECT_EQ(cell->startButton()->image(ui::ControlState::Normal)->name(), "6-4.png");
    EXPECT_EQ(cell->startButton()->center(), (graphics::Point{375 * 0.5, 667 * 0.9}));

    // Tapping the start button replaces the pager with a stack that has the log-in screen on top,
    // and it starts the only version check.
    ASSERT_TRUE(driver.tap(cell->startButton()));
    auto nav = delegate->window()->rootViewController<ui::NavigationController>();
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav->topViewController()));
    EXPECT_EQ(versionChecksAnswered(), 1);
}

TEST(NewFeaturePager, PicturesFollowTheScreenSize) {
    const struct {
        graphics::Size screen;
        int page;
        int button;
    } cases[] = {{{320, 480}, 2, 2}, {{320, 568}, 3, 3},  {{375, 667}, 4, 4},
                 {{414, 736}, 5, 5}, {{768, 1024}, 6, 5}, {{1024, 1366}, 6, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(DRNewFeatureController::screenClass(c.screen), c.page) << c.screen.height;
        EXPECT_EQ(DRNewFeatureCell::buttonScreenClass(c.screen), c.button) << c.screen.height;
    }
}

TEST_F(StartupTest, NewVersionClearsCachesButKeepsEveryUsersFiles) {
    // The setup stores an account map from an account to uid "42", that user's folder, a cached
    // picture, a guide page folder, and an older "oldVersion".
    const std::string docs = foundation::Paths::documentsDirectory();
    const std::string caches = foundation::Paths::cachesDirectory();
    ASSERT_TRUE(foundation::PropertyList::writeFile(docs + "/AccountUidInfo.plist",
                                                    foundation::Value::object({{"202301010001", "42"}})));
    ASSERT_TRUE(foundation::FileManager::createDirectories(docs + "/42"));
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(caches + "/picture", std::string_view("x")));
    ASSERT_TRUE(foundation::FileManager::createDirectories(docs + "/7_3"));
    ASSERT_TRUE(
        foundation::FileManager::writeFileAtomically(docs + "/7_3/index.html", std::string_view("page")));
    (void)foundation::UserDefaults::standard().setObject("oldVersion", "0.9");

    launch();
    // After the launch, "oldVersion" holds the current version, so the next launch is not new.
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("oldVersion"), AppDelegate::shortVersion());
    EXPECT_FALSE(foundation::FileManager::exists(caches + "/picture"));
    EXPECT_FALSE(foundation::FileManager::exists(docs + "/7_3")) << "guide pages go with the old version";
    ASSERT_TRUE(user->web().Htmldb && user->web().Htmldb->isOpen()) << "the guide-page database opens anew";
    EXPECT_TRUE(foundation::FileManager::isDirectory(docs + "/42"));
    // The account map is read back from the plist that was kept.
    EXPECT_EQ(user->contacts().AccountUidInfoDic["202301010001"].stringValue(), "42");
}

TEST_F(StartupTest, AMissingAccountMapIsWrittenEmpty) {
    // With no map file, the launch loads an empty dictionary and writes the file.
    launch();
    EXPECT_TRUE(user->contacts().AccountUidInfoDic.isDictionary());
    EXPECT_TRUE(
        foundation::FileManager::exists(foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist"));
}

std::string xmlOf(const foundation::Value& value) {
    // If serializing fails, valueOr gives no bytes, and the result is an empty string.
    const auto bytes =
        foundation::PropertyList::serialize(value, foundation::PropertyList::Format::Xml).valueOr({});
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(StartupTest, AnUnreadableAccountMapIsKeptAsideAndTheLaunchGoesOn) {
    const std::string map = foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
    struct Case {
        const char* name;
        std::string bytes;
        std::string aside; // where it is kept
    };
    // Both cases share one data root, so the second file kept aside gets "-2" because
    // ".unreadable" is already taken by the first.
    const Case cases[] = {
        {"damaged", "bplist00\x01\x02 cut off", map + ".unreadable"},
        {"not a dictionary", xmlOf(foundation::Value::array({"202301010001", "42"})), map + ".unreadable-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartApp();
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(map, c.bytes));
        // Clearing the log first means logged() sees only this launch's lines.
        logLines.clear();
        launch();
        EXPECT_EQ(foundation::FileManager::readTextFile(c.aside).valueOr(""), c.bytes);
        EXPECT_TRUE(logged("AccountUidInfo.plist unreadable, kept as " + c.aside));
        // Both the in-memory map and the rewritten file are an empty dictionary after the
        // unreadable one is moved aside.
        EXPECT_EQ(user->contacts().AccountUidInfoDic, foundation::Value::object({}));
        EXPECT_EQ(foundation::PropertyList::readFile(map).valueOr(foundation::Value()),
                  foundation::Value::object({}));
    }
    // What was kept aside before stays as it was.
    EXPECT_EQ(foundation::FileManager::readTextFile(map + ".unreadable").valueOr(""), cases[0].bytes);
}

TEST_F(StartupTest, TheDeviceTokenIsMadeOnceAndKeptUnderTheDataRoot) {
    launch();
    const std::string first = user->connection().deviceToken;
    // The token is 64 lowercase hexadecimal characters.
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(ui::Application::shared().isRegisteredForRemoteNotifications());

    // A restart on the same data root reuses the stored token instead of making a new one.
    restartApp();
    launch();
    EXPECT_EQ(user->connection().deviceToken, first);
}

TEST_F(StartupTest, TheTokensTextFormLosesBracketsAndBlanks) {
    launch();
    // Angle brackets and spaces are removed, and the hex digits are kept in order.
    delegate->didRegisterForRemoteNotificationsWithDeviceToken("<0a1b2c3d 4e5f6071 8293a4b5>");
    EXPECT_EQ(user->connection().deviceToken, "0a1b2c3d4e5f60718293a4b5");
}

TEST_F(StartupTest, ARemoteNotificationIsAnnouncedOnlyWhileActiveAndAlwaysCompleted) {
    launch();
    int announced = 0;
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "changeTabBar", [&](const foundation::Notification&) { ++announced; });
    int completed = 0;
    const auto userInfo = foundation::Value::object({{"aps", foundation::Value::object({{"badge", 3}})}});
    // The same notification arrives once while active and once after resigning: only the first
    // posts "changeTabBar", but both call their completion.
    ui::Application::shared().becomeActive();
    delegate->didReceiveRemoteNotification(userInfo, [&] { ++completed; });
    ui::Application::shared().resignActive();
    delegate->didReceiveRemoteNotification(userInfo, [&] { ++completed; });
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(completed, 2);
    // The logged prefix ends with a full-width colon, and it must match exactly.
    EXPECT_TRUE(loggedStartingWith("userInfo："));
}

TEST_F(StartupTest, TerminationSavesTheObjectStoreInTheDocuments) {
    launch();
    auto store = delegate->managedObjectContext();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->path(), foundation::Paths::documentsDirectory() + "/Dalrun.sqlite");
    // Marking the store changed and then terminating shows that termination saved it, because
    // hasChanges is false afterwards.
    store->setHasChanges();
    ui::Application::shared().terminate();
    EXPECT_FALSE(store->hasChanges());
}

TEST_F(StartupTest, LostNetworkDisconnectsAndReturningReconnectsWhileKeepOnline) {
    launch();
    auto* reach = delegate->reachability();
    // The first status is set and settled before the loss, so the loss below is a change.
    reach->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    loop.runUntilIdle();

    // isOnline is set first so the loss can be seen to clear it; networkStatus then reads 0.
    user->connection().isOnline = true;
    reach->setStatusForTesting(net::Reachability::NotReachable);
    loop.runUntilIdle();
    EXPECT_FALSE(user->connection().isOnline);
    EXPECT_EQ(user->connection().networkStatus, 0);
    EXPECT_TRUE(shows("无法连接网络"));

    // Back without keep-online: no connection.
    const int before = fake->connectCount();
    reach->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    loop.runUntilIdle();
    EXPECT_EQ(fake->connectCount(), before);
    EXPECT_TRUE(logged("不保持在线状态，不执行重连操作"));

    // After a second loss, keep-online is turned on, so the return makes exactly one new
    // connection and sets networkStatus to 2.
    reach->setStatusForTesting(net::Reachability::NotReachable);
    loop.runUntilIdle();
    user->connection().isKeepOnline = true;
    reach->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    loop.runUntilIdle();
    EXPECT_EQ(fake->connectCount(), before + 1);
    EXPECT_EQ(user->connection().networkStatus, 2);
    EXPECT_TRUE(shows("正在重新连接"));
}

TEST_F(StartupTest, ResignActiveSetsTheBadgeFromTheUnreadCounts) {
    launch();
    struct Case {
        foundation::Value counts;
        int badge;
    };
    const std::vector<Case> cases = {
        {foundation::Value::object({{"a", 50}, {"b", 30}, {"c", "40"}}), 99},
        {foundation::Value::object({{"a", 10}, {"b", 5}}), 15},
        {foundation::Value::object({}), 0},
        {foundation::Value(), 0},
    };
    for (const auto& c : cases) {
        user->unread().uRdCnt = c.counts;
        // The badge is preset to 7 before each case, so each case must overwrite it.
        ui::Application::shared().setApplicationIconBadgeNumber(7);
        delegate->willResignActive(ui::Application::shared());
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), c.badge);
    }
    EXPECT_EQ(delegate->badgeValue(), 0u);
}

TEST_F(StartupTest, ResignActivePostsTheChatToolNotificationsInOrder) {
    launch();
    std::vector<std::string> names;
    auto owner = std::make_shared<int>(0);
    for (const char* name : {"hideChatTool", "audioPlayerStop"})
        foundation::NotificationCenter::defaultCenter().addObserver(
            owner, name, [&](const foundation::Notification& n) { names.push_back(n.name); });
    // Resigning active posts "hideChatTool" and then "audioPlayerStop", in that order.
    ui::Application::shared().resignActive();
    EXPECT_EQ(names, (std::vector<std::string>{"hideChatTool", "audioPlayerStop"}));
}

TEST_F(StartupTest, ForegroundReconnectsOnlyWithAnAccount) {
    launch();
    std::vector<std::string> names;
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "AllowedNotification", [&](const foundation::Notification& n) { names.push_back(n.name); });

    // Without an account, coming to the foreground makes no connection; with one, it connects
    // once. "AllowedNotification" is posted both times.
    const int before = fake->connectCount();
    delegate->willEnterForeground(ui::Application::shared());
    EXPECT_EQ(fake->connectCount(), before);

    user->identity().account = "202301010001";
    delegate->willEnterForeground(ui::Application::shared());
    EXPECT_EQ(fake->connectCount(), before + 1);
    EXPECT_EQ(names.size(), 2u);
}

} // namespace
