// Chat messages between two friends through the stand-in over loopback. The receiver is the
// client, logged in on its log-in screen as a person does it; the sender is another device of
// the friend's account, a bare connection that sends a 200 as the chat window would. Online,
// the message reaches the message home at once; offline, it waits on the service until the
// receiver logs in and pulls. Either way it is stored, counted on the chat badge and
// acknowledged, so that the service delivers it no more.

#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "standin/Directory.h"
#include "standin/Service.h"
#include "standin/Store.h"
#include "tests/support/app_test.h"
#include "tests/support/other_device.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr const char* kPassPhrase = "e2e-unread-pass-phrase-0123456789-abcdefghijklmnopq";
const core::Duration kWait = core::seconds(5);

struct Account {
    const char* account;
    const char* password;
};
// Friends in the seeded school.
constexpr Account kReceiver{"13800000001", "teach001"};
constexpr Account kSender{"13900000011", "parent11"};

class UnreadE2E : public school::test::AppTest {
protected:
    UnreadE2E() : AppTest(Network::Real) {}

    void SetUp() override {
        standin::Settings settings;
        settings.dataDir = standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "e2e-unread-admin-token-0123456789";
        service = std::make_unique<standin::Service>(settings);
        auto started = service->start();
        ASSERT_TRUE(started) << started.error().message;
        auto config = foundation::Config::fromValue(service->clientConfig(), "stand-in");
        ASSERT_TRUE(config) << config.error().message;
        AppConfig::set(config.value());

        receiverUid = service->store().userByAccount(kReceiver.account)->uid;
        senderUid = service->store().userByAccount(kSender.account)->uid;

        user = Util::getCurrentUserInfo();
        user->networkStatus = 2;
        user->AccountUidInfoDicPath = foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        user->AccountUidInfoDic = Value(foundation::Dictionary{});
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->startLongConnectionServices();
        auto& center = core::NotificationCenter::defaultCenter();
        center.addObserver(observer, "reloadUnreadMsg",
                           [this](const core::Notification&) { ++authenticated; });
        center.addObserver(observer, "receivedAMsg",
                           [this](const core::Notification& n) { announced.push_back(n.userInfo); });

        window = std::make_shared<ui::Window>();
        login = std::make_shared<LoginViewController>();
        nav = std::make_shared<mainNavViewController>(login);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }

    void TearDown() override {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        login.reset();
        appDelegate.reset();
    }

    std::shared_ptr<MainTabBarViewController> mainTabBar() const {
        return std::dynamic_pointer_cast<MainTabBarViewController>(nav->topViewController());
    }

    // The receiver logs in on the log-in screen; back once the long connection is authenticated.
    void logInReceiver() {
        const std::size_t before = authenticated;
        ASSERT_TRUE(driver->tap(login->account()));
        ASSERT_TRUE(driver->type(kReceiver.account));
        ASSERT_TRUE(driver->tap(login->password()));
        ASSERT_TRUE(driver->type(kReceiver.password));
        driver->dismissKeyboard();
        ASSERT_TRUE(driver->tap(login->loginBtn()));
        driver->advance(LoginViewController::kPerformLoginDelay);
        ASSERT_TRUE(loop.runUntil([&] { return mainTabBar() != nullptr && authenticated > before; }, kWait));
        driver->settle();
    }

    // The sender's own session, and its device authenticated on the long connection.
    void connectSender() {
        Value answer;
        const Value body = Value::object({{"account", kSender.account}, {"password", senderDigest()}});
        HttpManager::shared()->postJson(AppConfig::securityServer() + "/login", body,
                                        [&](const net::HttpResponse& response) { answer = response.json; });
        ASSERT_TRUE(loop.runUntil([&] { return !answer.isNil(); }, kWait));
        ASSERT_EQ(answer["state"], Value(0));
        // The other device frames with the configured pass phrase, which this process's
        // session holds only once its own long connection has started.
        user->Pi = AppConfig::current().socketPassPhrase;
        sender = std::make_unique<OtherDevice>(loop);
        ASSERT_TRUE(sender->authenticate(answer["info"]["ssid"].stringValue()));
        ASSERT_TRUE(loop.runUntil([&] { return isOnline(senderUid); }, kWait));
    }
    static std::string senderDigest() { return crypto::md5Hex(std::string(kSender.password)); }

    bool isOnline(std::int64_t uid) const {
        const auto online = service->longConnection()->onlineUsers();
        return std::find(online.begin(), online.end(), uid) != online.end();
    }

    // The receiver's deliveries still open on the service.
    std::int64_t undelivered() {
        auto rows = service->store().query(
            "SELECT COUNT(*) AS n FROM deliveries WHERE recipient=? AND delivered=0", {Value(receiverUid)});
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }
    std::int64_t messagesSentBy(std::int64_t uid) {
        auto rows = service->store().query("SELECT COUNT(*) AS n FROM messages WHERE sender=?", {Value(uid)});
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }

    // The receiver's stored messages from the sender, oldest first.
    std::vector<Value> storedMessages() {
        if (!user->db) return {};
        auto rows =
            user->db->query("SELECT msgid, uid, content, destType, isSuccess, with FROM Msg WHERE with=? "
                            "ORDER BY msgid",
                            {Value(senderUid)});
        return rows ? *rows : std::vector<Value>{};
    }

    std::optional<std::string> chatBadge() const {
        return mainTabBar()->viewControllers()[1]->tabBarItem()->badgeValue();
    }

    foundation::TemporaryDirectory standinDir;
    std::unique_ptr<standin::Service> service;
    std::int64_t receiverUid = 0;
    std::int64_t senderUid = 0;
    std::shared_ptr<UserData> user;
    std::shared_ptr<AppDelegate> appDelegate;
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::size_t authenticated = 0;
    std::vector<Value> announced;
    std::unique_ptr<OtherDevice> sender;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
    std::shared_ptr<LoginViewController> login;
    std::unique_ptr<ui::test::Driver> driver;
};

TEST_F(UnreadE2E, AMessageToAnOnlineFriendIsStoredCountedAndAcknowledged) {
    logInReceiver();
    ASSERT_TRUE(isOnline(receiverUid));
    connectSender();

    sender->sendText(receiverUid, "明天上午九点开家长会", senderDigest(), "hash-online-1");
    ASSERT_TRUE(loop.runUntil([&] { return storedMessages().size() == 1; }, kWait));
    const Value row = storedMessages().front();
    EXPECT_EQ(row["uid"].integerValue(), senderUid);
    EXPECT_EQ(row["content"], Value("明天上午九点开家长会"));
    EXPECT_EQ(row["isSuccess"], Value("1"));
    EXPECT_EQ(row["destType"].integerValue(), 0);

    ASSERT_TRUE(loop.runUntil([&] { return undelivered() == 0; }, kWait)) << "acknowledged";
    EXPECT_EQ(messagesSentBy(senderUid), 1);
    EXPECT_EQ(chatBadge(), std::optional<std::string>("1"));
    EXPECT_EQ(user->unreadCount, 1u);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front()["msgId"], row["msgid"]);

    // A second one raises the same conversation's count.
    sender->sendText(receiverUid, "请准时参加", senderDigest(), "hash-online-2");
    ASSERT_TRUE(loop.runUntil([&] { return storedMessages().size() == 2 && undelivered() == 0; }, kWait));
    EXPECT_EQ(chatBadge(), std::optional<std::string>("2"));
    EXPECT_EQ(user->uRdCnt[std::to_string(senderUid)], Value(2));
}

TEST_F(UnreadE2E, MessagesToAnOfflineFriendArePulledAtTheNextLogIn) {
    connectSender();
    ASSERT_FALSE(isOnline(receiverUid));
    sender->sendText(receiverUid, "作业已经批改", senderDigest(), "hash-offline-1");
    sender->sendText(receiverUid, "周五交回", senderDigest(), "hash-offline-2");
    ASSERT_TRUE(loop.runUntil([&] { return undelivered() == 2; }, kWait)) << "waiting on the service";

    logInReceiver();
    ASSERT_TRUE(loop.runUntil([&] { return storedMessages().size() == 2 && undelivered() == 0; }, kWait));
    const auto rows = storedMessages();
    EXPECT_EQ(rows[0]["content"], Value("作业已经批改"));
    EXPECT_EQ(rows[1]["content"], Value("周五交回"));
    EXPECT_EQ(chatBadge(), std::optional<std::string>("2"));
    EXPECT_EQ(announced.size(), 2u);
    // The pull's cursor followed the items.
    EXPECT_EQ(user->lastMsgID, rows[1]["msgid"].stringValue());
}

} // namespace
