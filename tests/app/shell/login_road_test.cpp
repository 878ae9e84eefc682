#include "common/storage/DataPacker.h"
#include "common/storage/UserDatabase.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "shell/HtmlDatabase.h"
#include "shell/LastLoginRecord.h"
#include "tests/support/guide_fixture.h"
#include "tests/support/login_fixture.h"

#include <sys/stat.h>

using namespace school;

namespace login_test {
namespace {

TEST_F(LoginTest, ManualLogInReachesTheFiveTabsAndKeepsOnlyTheDigest) {
    showLoginScreen();
    http->hold("/v2/login");
    enterAndTapLogin("  202301010001 ", kStudent.password);
    // The wait view covers the screen and the button waits; the request left after 0.5 s.
    ASSERT_TRUE(http->isHolding("/v2/login"));
    ASSERT_TRUE(login->waitView());
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    http->release();
    ASSERT_TRUE(settleOnMainTabBar());
    // The device upload runs beside the account lookup; the tabs need not wait for it.
    settle();
    ASSERT_TRUE(service.count("/v2/pushVersion") == 1);

    // The log-in first, then the account lookup and the device upload, which run side by side;
    // the account trimmed and the password as its digest.
    auto paths = service.paths();
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front(), "/v2/login");
    std::sort(paths.begin() + 1, paths.begin() + 3);
    EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.begin() + 3),
              (std::vector<std::string>{"/v2/GetUserByUid", "/v2/pushVersion"}));
    const std::string digest = crypto::md5Hex(kStudent.password);
    EXPECT_EQ(service.bodies("/v2/login").front(),
              Value::object({{"account", kStudent.account}, {"password", digest}}));
    EXPECT_EQ(
        service.bodies("/v2/GetUserByUid").front(),
        Value::object({{"ssid", FakeService::ssidOf(kStudent)}, {"data", Value::object({{"uid", "1001"}})}}));
    EXPECT_EQ(service.bodies("/v2/pushVersion").front()["ssid"], Value(FakeService::ssidOf(kStudent)));

    // The five tabs, in their order, with their titles.
    auto tabs = mainTabBar();
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    const char* titles[] = {"通知", "聊天", "", "动态", "我"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->viewControllers()[i]->tabBarItem()->title(), titles[i]) << i;
    EXPECT_EQ(tabs->selectedIndex(), 0);
    const std::string dump = driver->dump();
    for (const char* title : {"通知", "聊天", "动态", "我"})
        EXPECT_NE(dump.find(std::string("\"") + title + "\""), std::string::npos) << title;

    // The session: who is logged in, with the digest and never the password.
    EXPECT_EQ(user->ssid(), FakeService::ssidOf(kStudent));
    EXPECT_EQ(user->identity().uid, "1001");
    EXPECT_EQ(user->identity().account, kStudent.account);
    EXPECT_EQ(user->password(), digest);
    EXPECT_EQ(user->identity().xm, kStudent.xm);
    EXPECT_EQ(user->identity().utype, Value(4));
    EXPECT_FALSE(user->connection().isLogining) << "cleared when the main tab bar loads";
    EXPECT_TRUE(user->connection().isKeepOnline);
    EXPECT_EQ(posted->count("reconnectSocket"), 1u);
    EXPECT_EQ(user->contacts().AccountUidInfoDic[kStudent.account], Value("1001"));
    auto map = foundation::PropertyList::readFile(user->paths().AccountUidInfoDicPath);
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)[kStudent.account], Value("1001"));

    // The last log-in record holds the digest, in a defaults file only the user can read.
    auto& defaults = foundation::UserDefaults::standard();
    auto record = LastLoginRecord::unpack(defaults.dataForKey(LastLoginRecord::kDefaultsKey));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->account, kStudent.account);
    EXPECT_EQ(record->passwordDigest, digest);
    struct stat st {};
    ASSERT_EQ(::stat(defaults.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto file = foundation::FileManager::readFile(defaults.path());
    ASSERT_TRUE(file);
    const std::string bytes(file->begin(), file->end());
    EXPECT_EQ(bytes.find(kStudent.password), std::string::npos);

    // Neither the password, nor its digest, nor the session id reach the log.
    EXPECT_FALSE(anyLogContains(kStudent.password));
    EXPECT_FALSE(anyLogContains(digest));
    EXPECT_FALSE(anyLogContains(FakeService::ssidOf(kStudent)));
    EXPECT_TRUE(logged("登录成功"));
}

TEST_F(LoginTest, EachLogInStateShowsItsAlert) {
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"state":9})", "帐号或密码错误,请重新输入"},
        {R"({"state":10})", "帐号不存在,请重新输入"},
        {R"({"state":11})", "帐号已被禁用"},
        {R"({"state":12})", ""},
        {R"({"info":{}})", "登录失败，请重试"},
        // A success without its session is no success.
        {R"({"state":0,"info":{"uid":1001}})", "登录失败，请重试"},
    };
    showLoginScreen();
    for (const auto& c : cases) {
        service.setAnswer("/v2/login", c.answer);
        user->connection().isLogining = false;
        enterAndTapLogin(kStudent.account, kStudent.password);
        settle();
        ASSERT_TRUE(driver->hasAlert()) << c.answer;
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(frontAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "登录失败");
        EXPECT_EQ(alert->message(), c.message) << c.answer;
        EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
        EXPECT_TRUE(user->connection().isLogining) << "stays set after a refusal";
        driver->advance(0.4);
        EXPECT_FALSE(login->waitView());
        EXPECT_TRUE(login->loginBtn()->isEnabled());
        ASSERT_TRUE(driver->pressAlertButton(0));
        EXPECT_EQ(login->account()->text(), kStudent.account) << "fields keep their text";
        EXPECT_FALSE(mainTabBar());
        // Clear the fields for the next case.
        login->account()->setText("");
        login->password()->setText("");
    }
    EXPECT_EQ(service.count("/v2/GetUserByUid"), 0u);
}

TEST_F(LoginTest, TransportFailuresShowTheirToasts) {
    showLoginScreen();
    useUnreachableServer();
    user->connection().isLogining = true;
    enterAndTapLogin(kStudent.account, kStudent.password);
    settle();
    ASSERT_TRUE(!toastsOn(*login->view()).empty());
    EXPECT_EQ(toastsOn(*login->view()), std::vector<std::string>{"登录失败，请重试"});
    const auto toast = Toast::toastsOn(*login->view()).front();
    EXPECT_DOUBLE_EQ(toast->center().y, login->view()->bounds().height() / 2 - 30) << "center";
    EXPECT_FALSE(user->connection().isLogining);
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.rfind("Login Error: ", 0) == 0; }));
    // Two seconds, then it fades away.
    driver->advance(0.2 + 2.0 + 0.2 + 0.1);
    EXPECT_TRUE(toastsOn(*login->view()).empty());

    // The user's record that does not come: its own toast, the session id stays.
    useServer(service.base());
    service.setAnswer("/v2/GetUserByUid", R"({"err":2})");
    login->account()->setText("");
    login->password()->setText("");
    enterAndTapLogin(kStudent.account, kStudent.password);
    settle();
    ASSERT_TRUE(!toastsOn(*login->view()).empty());
    EXPECT_EQ(toastsOn(*login->view()), std::vector<std::string>{"获取用户信息失败"});
    EXPECT_EQ(user->ssid(), FakeService::ssidOf(kStudent));
    EXPECT_TRUE(user->db) << "the database stays open";
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    EXPECT_FALSE(mainTabBar());
}

TEST_F(LoginTest, EmptyInputIsRefusedWithoutARequest) {
    showLoginScreen();
    enterAndTapLogin("   ", "pw");
    EXPECT_EQ(login->account()->text(), "") << "trimmed and written back";
    EXPECT_EQ(toastsOn(*login->view()), std::vector<std::string>{"帐号或密码为空"});
    EXPECT_TRUE(logged("登录数据不合法，取消自动登录操作"));
    EXPECT_EQ(service.count("/v2/login"), 0u);
}

// The state an earlier online log-in of the account left on the device.
class OfflineLogin : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        showLoginScreen();
        manualLogin(kParent);
        nav->popToRootViewController(false);
        restartApp();
        user->connection().networkStatus = 0;
        // No record: the screen waits for the user.
        ASSERT_TRUE(foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey));
        showLoginScreen();
    }
};

TEST_F(OfflineLogin, ChecksThePasswordAgainstTheLocalHash) {
    const struct {
        const char* account;
        const char* password;
        const char* toast;
    } cases[] = {
        {"13900000001", "wrong-password", "帐号或密码错误！"},
        {"13900000099", "parent01", "帐号不存在"},
        {"13900000001", "parent01", nullptr},
    };
    for (const auto& c : cases) {
        login->account()->setText("");
        login->password()->setText("");
        enterAndTapLogin(c.account, c.password);
        driver->advance(0.4);
        if (c.toast) {
            EXPECT_EQ(toastsOn(*login->view()).back(), c.toast) << c.account;
            EXPECT_FALSE(mainTabBar());
            EXPECT_TRUE(login->loginBtn()->isEnabled());
            continue;
        }
        ASSERT_TRUE(mainTabBar());
        EXPECT_EQ(user->identity().uid, "2001");
        EXPECT_EQ(user->identity().xm, kParent.xm);
        EXPECT_EQ(user->password(), crypto::md5Hex(kParent.password));
        EXPECT_TRUE(user->ssid().empty()) << "no session id offline";
        EXPECT_TRUE(logged("密码正确，进入主界面"));
    }
    EXPECT_TRUE(service.requests().empty()) << "nothing goes out offline";
}

TEST_F(LoginTest, SelectUnreadMsgRestoresTheCounters) {
    showLoginScreen();
    manualLogin(kStudent);
    ASSERT_TRUE(user->db);
    ASSERT_TRUE(user->db->exec("INSERT INTO UnreadMsg VALUES (5, 2); INSERT INTO UnreadMsg VALUES (9, 3);"
                               "INSERT INTO UnreadPullMsg VALUES (77, 1)"));
    user->unread().uRdCnt = Value(foundation::Dictionary{});
    user->unread().unreadCount = 40;
    login->selectUnreadMsg();
    EXPECT_EQ(user->unread().uRdCnt, Value::object({{"5", 2}, {"9", 3}}));
    EXPECT_EQ(user->unread().unreadCount, 5u);
    EXPECT_EQ(user->unread().uRdHnt, Value::object({{"77", 1}}));
    EXPECT_EQ(user->unread().unReadPullCount, 1u);

    // Empty tables leave the counters as they are.
    ASSERT_TRUE(user->db->exec("DELETE FROM UnreadMsg; DELETE FROM UnreadPullMsg"));
    user->unread().uRdCnt = Value(foundation::Dictionary{});
    user->unread().uRdHnt = Value(foundation::Dictionary{});
    login->selectUnreadMsg();
    EXPECT_EQ(user->unread().unreadCount, 5u);
    EXPECT_EQ(user->unread().unReadPullCount, 1u);
}

TEST_F(LoginTest, AutomaticLogInFromTheLastRecordAfterARestart) {
    showLoginScreen();
    manualLogin(kTeacher);
    // A new start of the program: a new session record, the defaults read from the file.
    restartApp();
    logLines.clear();

    showLoginScreen();
    // Filled from the record; the password field stands for the digest. Waiting for the check.
    EXPECT_EQ(login->account()->text(), kTeacher.account);
    EXPECT_EQ(login->password()->text(), LoginViewController::kRememberedPasswordText);
    EXPECT_TRUE(login->password()->isSecureTextEntry());
    EXPECT_TRUE(login->waitView());
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    EXPECT_TRUE(service.requests().empty());
    const std::string digest = crypto::md5Hex(kTeacher.password);
    ASSERT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.rfind("Loaded lastLogin data: ", 0) == 0; }));
    EXPECT_FALSE(anyLogContains(digest));

    foundation::NotificationCenter::defaultCenter().post("fillInLastLoginData");
    ASSERT_TRUE(settleOnMainTabBar());
    EXPECT_EQ(service.bodies("/v2/login").front(),
              Value::object({{"account", kTeacher.account}, {"password", digest}}));
    EXPECT_EQ(user->password(), digest);
    EXPECT_TRUE(logged("开始登录请求"));
}

TEST_F(LoginTest, EditingTheRememberedPasswordStartsANewOne) {
    rememberLogin(kStudent);
    showLoginScreen();
    ASSERT_EQ(login->password()->text(), LoginViewController::kRememberedPasswordText);
    // One character typed into the field replaces what stood for the digest.
    typeInto(login->password(), "x");
    EXPECT_EQ(login->password()->text(), "x");
    ASSERT_TRUE(driver->type("yz"));
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    driver->dismissKeyboard();
    login->beforePerformLogin();
    driver->advance(0.5);
    settle();
    ASSERT_TRUE(driver->hasAlert());
    EXPECT_EQ(service.bodies("/v2/login").front()["password"], Value(crypto::md5Hex(std::string("xyz"))));
}

// The password was changed or reset while the program was not running: the next start's
// automatic log-in, and a tap on "登录" with the remembered password, are told so; a password
// typed anew logs in.
TEST_F(LoginTest, ARememberedPasswordChangedSinceIsSaidSo) {
    const LastLoginRecord record{kParent.account, crypto::md5Hex(std::string("parent00"))};
    ASSERT_TRUE(foundation::UserDefaults::standard().setObject(LastLoginRecord::kDefaultsKey, record.pack()));
    showLoginScreen();
    foundation::NotificationCenter::defaultCenter().post("fillInLastLoginData");
    for (const bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "a tap on 登录" : "the automatic log-in");
        if (tapped) {
            EXPECT_EQ(login->password()->text(), LoginViewController::kRememberedPasswordText);
            ASSERT_TRUE(tap(login->loginBtn()));
            driver->advance(LoginViewController::kPerformLoginDelay);
        }
        settle();
        ASSERT_TRUE(driver->hasAlert());
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(frontAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "登录失败");
        EXPECT_EQ(alert->message(), "密码已修改，请重新登录");
        ASSERT_TRUE(driver->pressAlertButton(0));
        driver->advance(0.4);
    }
    EXPECT_EQ(service.count("/v2/login"), 2u);
    typeInto(login->password(), kParent.password);
    driver->dismissKeyboard();
    driver->advance(0.3);
    ASSERT_TRUE(tap(login->loginBtn()));
    driver->advance(LoginViewController::kPerformLoginDelay);
    EXPECT_TRUE(settleOnMainTabBar());
}

TEST_F(LoginTest, ARecordWithoutADigestOnlyFillsTheAccount) {
    // A record whose password entry is no digest (a plain password, say) is never sent.
    const std::string text = foundation::base64::encode(DataPacker::dataPack(
        Value::object({{"account", kStudent.account}, {"password", kStudent.password}})));
    ASSERT_TRUE(foundation::UserDefaults::standard().setObject(LastLoginRecord::kDefaultsKey,
                                                               foundation::Data(text.begin(), text.end())));
    showLoginScreen();
    EXPECT_EQ(login->account()->text(), kStudent.account);
    EXPECT_EQ(login->password()->text(), "");
    EXPECT_FALSE(login->waitView());
    foundation::NotificationCenter::defaultCenter().post("fillInLastLoginData");
    driver->advance(1);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(anyLogContains(kStudent.password));
}

TEST_F(LoginTest, NoRecordMeansNoAutomaticLogIn) {
    showLoginScreen();
    EXPECT_EQ(login->account()->text(), "");
    EXPECT_FALSE(login->waitView());
    foundation::NotificationCenter::defaultCenter().post("fillInLastLoginData");
    driver->advance(1);
    loop.runUntilIdle();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LoginTest, OfflineThenOnlineLogInPushesTheMainTabBarOnce) {
    // An earlier online log-in left the account map, the UserInfo row and the record.
    showLoginScreen();
    manualLogin(kStudent);
    nav->popToRootViewController(false);
    restartApp();

    // No network at the start, and a guide page on the screen.
    user->connection().networkStatus = 0;
    window = std::make_shared<ui::Window>();
    login = std::make_shared<LoginViewController>();
    login->setIsHtmlEnd(false);
    nav = std::make_shared<mainNavViewController>(login);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver = std::make_unique<ui::test::Driver>(window);
    driver->advance(0.4);
    EXPECT_TRUE(login->isPush()) << "the offline log-in completed";
    EXPECT_FALSE(mainTabBar()) << "the guide page is still showing";

    // The network comes back: the version check lets the online log-in run as well. The
    // guide page ends while the user's record is on its way.
    user->connection().networkStatus = 2;
    http->hold("/v2/GetUserByUid");
    foundation::NotificationCenter::defaultCenter().post("fillInLastLoginData");
    settle();
    ASSERT_TRUE(http->isHolding("/v2/GetUserByUid"));
    ASSERT_FALSE(user->ssid().empty());
    login->guidePageDidEnd();
    driver->advance(0.4);
    ASSERT_TRUE(mainTabBar());

    http->release();
    settle();
    ASSERT_EQ(http->activeTransfers(), 0u);
    driver->advance(0.4);
    EXPECT_EQ(user->ssid(), FakeService::ssidOf(kStudent));
    EXPECT_EQ(mainTabBarsInStack(), 1u);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(LoginTest, AGuidePageHoldsTheMainTabBarUntilItEnds) {
    // An earlier log-in left its record; this start has a guide page due.
    showLoginScreen();
    manualLogin(kStudent);
    nav->popToRootViewController(false);
    restartApp();
    HtmlDatabase::openHtmlDatabase();
    HtmlDatabase::createDataTable();
    guide_test::storeGuidePage(7, 1, "2000-01-01 00:00:00", "2099-12-31 23:59:59", 3,
                               "<html><body>开学啦</body></html>");

    showLoginScreen();
    EXPECT_FALSE(login->isHtmlEnd());
    foundation::NotificationCenter::defaultCenter().post("fillInLastLoginData");
    settle();
    ASSERT_TRUE(login->isPush());
    driver->advance(0.4);
    EXPECT_FALSE(mainTabBar()) << "the page is still showing";

    // Its three seconds run out: the main tab bar comes, once.
    driver->advance(3.0);
    driver->advance(0.4);
    EXPECT_TRUE(login->isHtmlEnd());
    EXPECT_TRUE(mainTabBar());
    EXPECT_EQ(mainTabBarsInStack(), 1u);
}

TEST_F(LoginTest, AuthenticationAnswerAndTheScreensReLogin) {
    showLoginScreen();
    manualLogin(kStudent);
    service.clearRequests();
    const std::string digest = crypto::md5Hex(kStudent.password);

    // The long connection posts the answer's envelope with its notification.
    const auto authenticationAnswer = [](int err) {
        foundation::NotificationCenter::defaultCenter().post("444Authentication",
                                                             Value::object({{"code", 444}, {"err", err}}));
    };
    authenticationAnswer(0);
    authenticationAnswer(-1);
    EXPECT_EQ(posted->count("reloadUnreadMsg"), 1u);
    EXPECT_TRUE(logged("认证成功"));
    EXPECT_TRUE(service.requests().empty());

    const struct {
        const char* answer;
        std::string ssid;
        bool mapEntryKept;
    } cases[] = {
        {R"({"state":0,"info":{"ssid":"ssid-new-987654","uid":1001}})", "ssid-new-987654", true},
        {R"({"state":10})", "ssid-new-987654", false},
        {R"({"state":5})", "ssid-new-987654", true},
    };
    for (const auto& c : cases) {
        user->contacts().AccountUidInfoDic.set("lastLogin", "1001");
        service.setAnswer("/v2/login", c.answer);
        const auto banners = posted->count("againGetBannerPic");
        user->connection().isLogining = false;
        authenticationAnswer(99);
        EXPECT_TRUE(user->connection().isLogining);
        settle();
        ASSERT_TRUE(posted->count("againGetBannerPic") == banners + 1) << c.answer;
        EXPECT_EQ(user->ssid(), c.ssid) << c.answer;
        EXPECT_EQ(user->contacts().AccountUidInfoDic.contains("lastLogin"), c.mapEntryKept) << c.answer;
        EXPECT_TRUE(user->connection().isLogining);
    }
    for (const auto& body : service.bodies("/v2/login"))
        EXPECT_EQ(body, Value::object({{"account", kStudent.account}, {"password", digest}}));
    EXPECT_TRUE(logged("认证失败"));
    EXPECT_TRUE(logged("重新登录成功"));

    // Without a network nothing is sent; a transport failure clears isLogining.
    service.clearRequests();
    user->connection().networkStatus = 0;
    authenticationAnswer(99);
    loop.runUntilIdle();
    EXPECT_TRUE(service.requests().empty());
    user->connection().networkStatus = 2;
    useUnreachableServer();
    authenticationAnswer(99);
    settle();
    ASSERT_TRUE(!user->connection().isLogining);
}

} // namespace
} // namespace login_test
