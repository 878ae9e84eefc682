#include "longconn_fixture.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"

using longconn_test::LongConnFixture;

namespace {

class StartupTest : public LongConnFixture {
protected:
    void SetUp() override {
        LongConnFixture::SetUp();
        ui::Application::shared().reset();
        ui::Screen::main().setSize({375, 667});
    }
    void TearDown() override {
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        delegate.reset();
        LongConnFixture::TearDown();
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
        loop.advance(core::seconds(0.3));
        ui::test::Driver driver(delegate->window());
        const auto texts = driver.visibleTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::shared_ptr<AppDelegate> delegate;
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
    EXPECT_FALSE(user->isKeepOnline);
    EXPECT_TRUE(delegate->reachability()->isNotifying());
}

TEST_F(StartupTest, NewVersionClearsCachesButKeepsEveryUsersFiles) {
    const std::string docs = foundation::Paths::documentsDirectory();
    const std::string caches = foundation::Paths::cachesDirectory();
    ASSERT_TRUE(foundation::PropertyList::writeFile(docs + "/AccountUidInfo.plist",
                                                    foundation::Value::object({{"20230101", "42"}})));
    ASSERT_TRUE(foundation::FileManager::createDirectories(docs + "/42"));
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(caches + "/picture", std::string_view("x")));
    (void)foundation::UserDefaults::standard().setObject("oldVersion", "0.9");

    launch();
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("oldVersion"), AppDelegate::shortVersion());
    EXPECT_FALSE(foundation::FileManager::exists(caches + "/picture"));
    EXPECT_TRUE(foundation::FileManager::isDirectory(docs + "/42"));
    EXPECT_EQ(user->AccountUidInfoDic["20230101"].stringValue(), "42");
}

TEST_F(StartupTest, AMissingAccountMapIsWrittenEmpty) {
    launch();
    EXPECT_TRUE(user->AccountUidInfoDic.isDictionary());
    EXPECT_TRUE(
        foundation::FileManager::exists(foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist"));
}

TEST_F(StartupTest, TheDeviceTokenIsMadeOnceAndKeptUnderTheDataRoot) {
    launch();
    const std::string first = user->deviceToken;
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(ui::Application::shared().isRegisteredForRemoteNotifications());

    ui::Application::shared().reset();
    Util::resetSharedInstancesForTesting();
    user = Util::getCurrentUserInfo();
    launch();
    EXPECT_EQ(user->deviceToken, first);
}

TEST_F(StartupTest, TheTokensTextFormLosesBracketsAndBlanks) {
    launch();
    delegate->didRegisterForRemoteNotificationsWithDeviceToken("<0a1b2c3d 4e5f6071 8293a4b5>");
    EXPECT_EQ(user->deviceToken, "0a1b2c3d4e5f60718293a4b5");
}

TEST_F(StartupTest, LostNetworkDisconnectsAndReturningReconnectsWhileKeepOnline) {
    launch();
    auto* reach = delegate->reachability();
    reach->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    loop.runUntilIdle();

    user->isOnline = true;
    reach->setStatusForTesting(net::Reachability::NotReachable);
    loop.runUntilIdle();
    EXPECT_FALSE(user->isOnline);
    EXPECT_EQ(user->networkStatus, 0);
    EXPECT_TRUE(shows("无法连接网络"));

    // Back without keep-online: no connection.
    const int before = fake->connectCount();
    reach->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    loop.runUntilIdle();
    EXPECT_EQ(fake->connectCount(), before);
    EXPECT_TRUE(logged("不保持在线状态，不执行重连操作"));

    reach->setStatusForTesting(net::Reachability::NotReachable);
    loop.runUntilIdle();
    user->isKeepOnline = true;
    reach->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    loop.runUntilIdle();
    EXPECT_EQ(fake->connectCount(), before + 1);
    EXPECT_EQ(user->networkStatus, 2);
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
        user->uRdCnt = c.counts;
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
        core::NotificationCenter::defaultCenter().addObserver(
            owner, name, [&](const core::Notification& n) { names.push_back(n.name); });
    ui::Application::shared().resignActive();
    EXPECT_EQ(names, (std::vector<std::string>{"hideChatTool", "audioPlayerStop"}));
}

TEST_F(StartupTest, ForegroundReconnectsOnlyWithAnAccount) {
    launch();
    std::vector<std::string> names;
    auto owner = std::make_shared<int>(0);
    core::NotificationCenter::defaultCenter().addObserver(
        owner, "AllowedNotification", [&](const core::Notification& n) { names.push_back(n.name); });

    const int before = fake->connectCount();
    delegate->willEnterForeground(ui::Application::shared());
    EXPECT_EQ(fake->connectCount(), before);

    user->account = "20230101";
    delegate->willEnterForeground(ui::Application::shared());
    EXPECT_EQ(fake->connectCount(), before + 1);
    EXPECT_EQ(names.size(), 2u);
}

} // namespace
