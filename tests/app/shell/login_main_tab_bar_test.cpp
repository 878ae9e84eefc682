#include "common/storage/DataPacker.h"
#include "common/widgets/TabBarDots.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "shell/AppDelegate.h"
#include "shell/LastLoginRecord.h"
#include "shell/ReloginGuard.h"
#include "tests/support/login_fixture.h"

using namespace school;

namespace login_test {
namespace {

class MainTabBar : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        showLoginScreen();
        manualLogin(kTeacher);
        tabs = mainTabBar();
        ASSERT_TRUE(tabs);
        service.clearRequests();
        http->clearRequests();
    }
    void TearDown() override {
        tabs.reset();
        graphics::Image::setResourceDirectory("");
        LoginTest::TearDown();
    }
    void logOut() {
        foundation::NotificationCenter::defaultCenter().post("LogOut");
        driver->advance(0.4);
    }
    std::vector<std::string> keyWindowToasts() const { return toastsOn(*window); }

    std::shared_ptr<MainTabBarViewController> tabs;
};

TEST_F(MainTabBar, TabsHaveTheirPicturesAndTheMessageHomeIsSelected) {
    const struct {
        const char* image;
        const char* selected;
    } pictures[] = {{"inform_unselect", "inform_select"},
                    {"chat_unselect", "chat_select"},
                    {"center_unselect", "center_select"},
                    {"circle_unselect", "circle_select"},
                    {"user_unselect", "user_select"}};
    for (int i = 0; i < 5; ++i) {
        auto item = tabs->viewControllers()[i]->tabBarItem();
        EXPECT_EQ(item->image()->name(), pictures[i].image) << i;
        EXPECT_EQ(item->selectedImage()->name(), pictures[i].selected) << i;
    }
    EXPECT_EQ(tabs->viewControllers()[0], tabs->mainNav(1));
    EXPECT_EQ(tabs->viewControllers()[2], tabs->mainNav(4)) << "the apps stack stands in the middle";
    EXPECT_EQ(tabs->viewControllers()[3], tabs->mainNav(3));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(user->connection().isKeepOnline);
    // Loaded for the user: settings with their defaults, empty name maps.
    EXPECT_EQ(user->settingDic["s3"], Value("NO"));
    EXPECT_TRUE(foundation::FileManager::exists(user->paths().dbDir + "/UidXmInfo.plist"));
}

TEST_F(MainTabBar, ChatBadgeAndTheDotsShowOnTheirTabs) {
    tabs->viewControllers()[1]->tabBarItem()->setBadgeValue("5");
    showBadgeOnItemIndex(*tabs->tabBar(), 0);
    showBadgeOnItemIndex(*tabs->tabBar(), 3);
    driver->settle();
    auto chat = driver->find("KRTabBarItem'聊天'/KRTabBarBadge'5'");
    ASSERT_TRUE(chat);
    const struct {
        int index;
        ui::Rect frame;
    } dots[] = {{0, {43, 5, 10, 10}}, {3, {235, 5, 10, 10}}};
    for (const auto& d : dots) {
        auto dot = tabs->tabBar()->viewWithTag(101 + d.index);
        ASSERT_TRUE(dot) << d.index;
        EXPECT_EQ(dot->frame(), d.frame);
        EXPECT_TRUE(driver->isVisible(*dot)) << "above the bar's own buttons";
    }
    hideBadgeOnItemIndex(*tabs->tabBar(), 3);
    EXPECT_FALSE(tabs->tabBar()->viewWithTag(104));
    tabs->viewControllers()[1]->tabBarItem()->setBadgeValue(std::nullopt);
    driver->settle();
    EXPECT_FALSE(driver->exists("KRTabBarBadge'5'"));
}

TEST_F(MainTabBar, LogOutIsRefusedWhileALogInRuns) {
    user->connection().isLogining = true;
    logOut();
    EXPECT_EQ(mainTabBar(), tabs);
    EXPECT_FALSE(user->ssid().empty());
    EXPECT_EQ(service.count("/v2/logout"), 0u);
}

TEST_F(MainTabBar, LogOutClearsTheSessionKeepsTheRestAndReturnsToAnEmptyLogInScreen) {
    // What the session holds after a while.
    user->unread().unreadCount = 7;
    user->unread().unReadPullCount = 2;
    user->unread().unReadBlogCount = 4;
    user->unread().uRdCnt = Value::object({{"5", 7}});
    user->unread().uRdHnt = Value::object({{"77", 1}});
    user->unread().lastMsgID = "321";
    user->contacts().UidXmInfoDic = Value::object({{"9", "陈静"}});
    user->emojiDic = Value::object({{"[微笑]", "☺️"}});
    user->contacts().AccountUidInfoDic.set("lastLogin", "3001");
    const std::string ssid = user->ssid();
    const std::string dbPath = user->paths().dbPath;
    const Value settings = user->settingDic;
    ASSERT_TRUE(fake);
    (void)fake->connectToHost("127.0.0.1", 8007, core::seconds(2));
    fake->acceptConnect();

    user->connection().isLogining = false; // as the "me" tab does before it posts
    logOut();

    ASSERT_EQ(service.count("/v2/logout"), 1u);
    EXPECT_EQ(service.bodies("/v2/logout"), (std::vector<Value>{Value::object({{"ssid", ssid}})}));
    EXPECT_EQ(tabs->tmpSsid(), ssid);
    // Cleared.
    EXPECT_TRUE(user->ssid().empty());
    EXPECT_TRUE(user->identity().account.empty());
    EXPECT_TRUE(user->password().empty());
    EXPECT_TRUE(user->identity().uid.empty());
    EXPECT_FALSE(user->db);
    EXPECT_TRUE(user->paths().dbPath.empty());
    EXPECT_TRUE(user->identity().nickname.empty());
    EXPECT_TRUE(user->identity().utype.isNil());
    EXPECT_TRUE(user->coverImag().empty());
    EXPECT_EQ(user->unread().unreadCount, 0u);
    EXPECT_EQ(user->unread().unReadPullCount, 0u);
    EXPECT_TRUE(user->unread().uRdCnt.empty());
    EXPECT_TRUE(user->unread().uRdHnt.empty());
    EXPECT_TRUE(user->unread().lastMsgID.empty());
    EXPECT_FALSE(user->connection().isKeepOnline);
    EXPECT_FALSE(user->contacts().AccountUidInfoDic.contains("lastLogin"));
    EXPECT_TRUE(user->contacts().AccountUidInfoDic.contains(kTeacher.account));
    EXPECT_TRUE(foundation::UserDefaults::standard().objectForKey(LastLoginRecord::kDefaultsKey).isNil());
    // Kept until the next log-in.
    EXPECT_EQ(user->settingDic, settings);
    EXPECT_EQ(user->identity().xm, kTeacher.xm);
    EXPECT_FALSE(user->icon().empty());
    EXPECT_EQ(user->unread().unReadBlogCount, 4u);
    EXPECT_EQ(user->contacts().UidXmInfoDic, Value::object({{"9", "陈静"}}));
    EXPECT_FALSE(user->emojiDic.empty());
    EXPECT_TRUE(foundation::FileManager::exists(dbPath)) << "the database stays on disk";
    // The connection is dropped, and the log-in screen is back, empty.
    EXPECT_TRUE(fake->isDisconnected());
    EXPECT_EQ(keyWindowToasts(), std::vector<std::string>{"已退出登录"});
    EXPECT_DOUBLE_EQ(Toast::toastsOn(*window).front()->center().y, window->bounds().height() / 2 - 30);
    EXPECT_EQ(nav->topViewController(), login);
    EXPECT_EQ(login->account()->text(), "");
    EXPECT_EQ(login->password()->text(), "");
    EXPECT_FALSE(login->waitView()) << "no record: no automatic log-in";

    // The same user comes back to the same database, once the toast has gone.
    tabs.reset();
    driver->advance(2.5);
    manualLogin(kTeacher);
    EXPECT_EQ(user->paths().dbPath, dbPath);
}

TEST_F(MainTabBar, LogOutWithoutANetworkSendsNothing) {
    user->connection().networkStatus = 0;
    user->connection().isLogining = false;
    logOut();
    EXPECT_EQ(service.count("/v2/logout"), 0u);
    EXPECT_TRUE(user->ssid().empty());
    EXPECT_EQ(nav->topViewController(), login);
}

TEST_F(MainTabBar, LogInElsewhereLogsOutWithItsToast) {
    user->connection().isLogining = true; // a re-login was running: the log-out goes on all the same
    (void)fake->connectToHost("127.0.0.1", 8007, core::seconds(2));
    fake->acceptConnect();
    foundation::NotificationCenter::defaultCenter().post("306loginedSomewhere");
    driver->advance(0.4);
    EXPECT_TRUE(tabs->isSomeWhere());
    EXPECT_TRUE(fake->isDisconnected());
    EXPECT_TRUE(user->ssid().empty());
    EXPECT_EQ(keyWindowToasts(), std::vector<std::string>{"帐号已在其他地方登录"});
    const auto toast = Toast::toastsOn(*window).front();
    EXPECT_DOUBLE_EQ(toast->center().y, window->bounds().height() - toast->bounds().height() / 2 - 10)
        << "bottom";
    EXPECT_EQ(nav->topViewController(), login);
    // Gone after its two seconds.
    driver->advance(0.2 + 2.0 + 0.2 + 0.1);
    EXPECT_TRUE(keyWindowToasts().empty());
}

TEST_F(MainTabBar, SessionExpiryStartsASilentReLogin) {
    service.setAnswer("/v2/login", R"({"state":0,"info":{"ssid":"ssid-renewed-24680","uid":3001}})");
    logLines.clear();
    user->connection().isLogining = false;
    foundation::NotificationCenter::defaultCenter().post("relogin");
    EXPECT_TRUE(user->connection().isLogining);
    settle();
    ASSERT_EQ(user->ssid(), "ssid-renewed-24680");
    EXPECT_TRUE(user->connection().isLogining);
    const std::string digest = crypto::md5Hex(kTeacher.password);
    EXPECT_EQ(service.bodies("/v2/login"),
              (std::vector<Value>{Value::object({{"account", kTeacher.account}, {"password", digest}})}));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.rfind("relogin Request >>> ", 0) == 0; }));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.rfind("relogin Response <<< ", 0) == 0; }));
    EXPECT_TRUE(logged("登录成功"));
    EXPECT_FALSE(anyLogContains(digest));
    EXPECT_FALSE(anyLogContains("ssid-renewed-24680"));
}

// A user who stays logged in all day meets more than one end of the session: each logs in
// again, none while the last re-login waits for its answer nor sooner than the guard's interval
// after it started, and an end heard meanwhile is kept for then, not dropped.
TEST_F(MainTabBar, EveryEndOfTheSessionLogsInAgainOnceTheGuardAllows) {
    const auto end = [] { foundation::NotificationCenter::defaultCenter().post("relogin"); };
    const auto reLogins = [&] { return service.count("/v2/login"); };
    end();
    settle();
    ASSERT_EQ(reLogins(), 1u);

    end(); // 0.12 s later, say: within the interval
    driver->advance(0.12);
    EXPECT_EQ(reLogins(), 1u);
    driver->advance(ReloginGuard::kInterval - 0.12 - 0.05);
    EXPECT_EQ(reLogins(), 1u);
    driver->advance(0.1);
    EXPECT_EQ(reLogins(), 2u) << "the kept end logs in once the interval has passed";
    settle();

    // Several seconds later: at once.
    driver->advance(8.0);
    http->hold("/v2/login");
    end();
    EXPECT_EQ(reLogins(), 3u);

    // An end while that re-login still waits for its answer: kept until the answer, however long.
    end();
    driver->advance(2 * ReloginGuard::kInterval);
    EXPECT_EQ(reLogins(), 3u);
    http->release();
    settle();
    driver->advance(0.01);
    EXPECT_EQ(reLogins(), 4u) << "due at the answer, the interval having passed";
    settle();
    EXPECT_EQ(user->ssid(), FakeService::ssidOf(kTeacher));

    // A log-out forgets a kept end: nothing logs the user in again behind the log-in screen.
    end();
    user->connection().isLogining = false;
    logOut();
    driver->advance(2 * ReloginGuard::kInterval);
    EXPECT_EQ(reLogins(), 4u);
    EXPECT_TRUE(user->ssid().empty());
}

// The security server unreachable when the session ends, then back: the re-login without an
// answer is tried again, later and later, while the user stays on the tabs without a word; the
// first one answered renews the session and authenticates the open connection, and the tries end.
TEST_F(MainTabBar, AReLoginWithoutAnAnswerIsTriedAgainUntilTheSecurityServerAnswers) {
    (void)fake->connectToHost("127.0.0.1", 8007, core::seconds(2));
    fake->acceptConnect();
    fake->clearWritten();
    const auto tries = [&] { return http->count("/v2/login"); };
    useUnreachableServer();
    foundation::NotificationCenter::defaultCenter().post("relogin");
    settle();
    ASSERT_EQ(tries(), 1u);
    std::size_t expected = 1;
    double sinceFailure = 0; // the clock runs the timers at their time, so a try fails then
    for (const double wait : {3.0, 6.0, 12.0, 24.0, 48.0, 60.0, 60.0}) {
        driver->advance(wait - sinceFailure - 0.5);
        EXPECT_EQ(tries(), expected) << "not sooner than " << wait << " s after the last failure";
        driver->advance(1.0);
        EXPECT_EQ(tries(), ++expected) << wait << " s after the last failure";
        sinceFailure = 0.5;
    }
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_FALSE(driver->hasAlert());
    EXPECT_TRUE(keyWindowToasts().empty());
    EXPECT_TRUE(fake->written().empty()) << "nothing to authenticate with yet";

    useServer(service.base());
    driver->advance(60.0);
    settle();
    EXPECT_EQ(tries(), expected + 1);
    EXPECT_EQ(user->ssid(), FakeService::ssidOf(kTeacher));
    EXPECT_EQ(std::count_if(fake->written().begin(), fake->written().end(),
                            [](const auto& w) { return w.tag == 444; }),
              1);
    driver->advance(5 * 60.0);
    EXPECT_EQ(tries(), expected + 1) << "answered: no more tries";
    EXPECT_EQ(nav->topViewController(), tabs);
}

// A re-login refused but for the password (the account locked or disabled, gone, an answer without
// a state), after a try without an answer: the tries end, and the user is taken to the log-in
// screen and told as a log-in is told, with the log-in's alert instead of the log-out's toast.
TEST_F(MainTabBar, AReLoginRefusedOtherwiseLogsOutWithTheLogInsAlert) {
    const struct {
        const char* answer;
        const char* message;
    } refusals[] = {
        {R"({"state":11})", "帐号已被禁用"},
        {R"({"state":10})", "帐号不存在,请重新输入"},
        {R"({"info":{}})", "登录失败，请重试"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.answer);
        (void)fake->connectToHost("127.0.0.1", 8007, core::seconds(2));
        fake->acceptConnect();
        useUnreachableServer();
        foundation::NotificationCenter::defaultCenter().post("relogin");
        settle();
        useServer(service.base());
        service.setAnswer("/v2/login", r.answer);
        driver->advance(ReloginGuard::kFirstRetry + 0.5);
        settle();
        driver->advance(0.4);
        EXPECT_EQ(http->count("/v2/login"), 2u);
        ASSERT_EQ(nav->topViewController(), login);
        ASSERT_TRUE(driver->hasAlert());
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(frontAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "登录失败");
        EXPECT_EQ(alert->message(), r.message);
        EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
        EXPECT_TRUE(keyWindowToasts().empty()) << "told once, by the alert";
        EXPECT_TRUE(user->ssid().empty());
        EXPECT_TRUE(fake->isDisconnected());
        EXPECT_EQ(login->account()->text(), "") << "no automatic log-in behind the alert";
        driver->advance(5 * 60.0);
        EXPECT_EQ(http->count("/v2/login"), 2u) << "no more tries";

        ASSERT_TRUE(driver->pressAlertButton(0));
        service.setAnswer("/v2/login", std::nullopt);
        tabs.reset();
        manualLogin(kTeacher);
        tabs = mainTabBar();
        ASSERT_TRUE(tabs);
        service.clearRequests();
        http->clearRequests();
    }
}

// The password was changed or reset on another phone: a silent re-login is refused (state 9),
// and whichever of the three twins heard it, the user is taken to the log-in screen with the
// word, as a log-in elsewhere is, and logs in there again.
TEST_F(MainTabBar, APasswordChangedElsewhereLogsOutWithItsWordAndTheLogInScreenWorks) {
    auto appDelegate = std::make_shared<AppDelegate>();
    const struct {
        const char* twin;
        std::function<void()> reLogin;
    } twins[] = {
        {"main tab bar", [] { foundation::NotificationCenter::defaultCenter().post("relogin"); }},
        {"log-in screen",
         [] {
             foundation::NotificationCenter::defaultCenter().post(
                 "444Authentication", Value::object({{"code", 444}, {"err", 99}}));
         }},
        {"application delegate",
         [&] {
             user->connection().isOnline = true;
             appDelegate->reLogin();
         }},
    };
    for (const auto& t : twins) {
        SCOPED_TRACE(t.twin);
        (void)fake->connectToHost("127.0.0.1", 8007, core::seconds(2));
        fake->acceptConnect();
        service.setAnswer("/v2/login", R"({"state":9})");
        t.reLogin();
        settle();
        driver->advance(0.4);
        EXPECT_EQ(service.count("/v2/login"), 1u);
        ASSERT_EQ(nav->topViewController(), login);
        EXPECT_EQ(keyWindowToasts(), std::vector<std::string>{"密码已修改，请重新登录"});
        const auto toast = Toast::toastsOn(*window).front();
        EXPECT_DOUBLE_EQ(toast->center().y, window->bounds().height() - toast->bounds().height() / 2 - 10)
            << "bottom, as a log-in elsewhere";
        EXPECT_TRUE(user->ssid().empty());
        EXPECT_TRUE(fake->isDisconnected());
        EXPECT_FALSE(user->connection().isKeepOnline);
        EXPECT_EQ(login->account()->text(), "") << "no automatic log-in with the old password";

        // The log-in screen takes the (new) password, once the toast has gone.
        service.setAnswer("/v2/login", std::nullopt);
        tabs.reset();
        driver->advance(2.5);
        manualLogin(kTeacher);
        tabs = mainTabBar();
        ASSERT_TRUE(tabs);
        service.clearRequests();
    }
}

TEST_F(MainTabBar, EmoticonsComeFromTheArchive) {
    foundation::TemporaryDirectory resources;
    const Value emoticons = Value::object({{"[微笑]", "😊"}, {"[哈哈]", "😄😄"}, {"[好]", "ok"}, {"[星]", "★"}});
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(resources.path() + "/Emoji.data",
                                                             DataPacker::dataPack(emoticons)));
    graphics::Image::setResourceDirectory(resources.path());
    user->emjAr = Value(foundation::Array{});
    tabs->loadEmoticons();
    EXPECT_EQ(user->emojiDic, emoticons);
    // Exactly two UTF-16 units: one emoticon outside the basic plane, or two letters.
    EXPECT_EQ(user->emjAr, Value::array({"😊", "ok"}));

    graphics::Image::setResourceDirectory(resources.path() + "/none");
    tabs->loadEmoticons();
    EXPECT_TRUE(user->emojiDic.empty());
    EXPECT_EQ(user->emjAr.size(), 2u) << "unchanged";
}

} // namespace
} // namespace login_test
