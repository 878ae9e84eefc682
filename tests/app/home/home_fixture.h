#pragma once

#include "common/longconn/SocketShared.h"
#include "common/longconn/socketDelegate.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/mainNavViewController.h"
#include "home/HomePageModel.h"
#include "home/HomePageViewController.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/media/SystemSound.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace home_test {

using foundation::Data;
using foundation::Value;
using school::HomePageModel;
using school::HomePageViewController;

inline const std::string kPassPhrase = "Lc7#pQ2!vX9$mR4&tY6*wZ1(nB8)kD3-hF5+gJ0=sA2?eU7@iO4.";
inline const std::string kPasswordDigest = crypto::md5Hex(std::string_view("parent-password"));
constexpr std::int64_t kMe = 1001;

// The far side of the wire, written from the frame format alone: the frame key from the pass
// phrase, the password key from the password's digest, AES-128-CBC and Base64. It does not
// go through the client's cipher, so a fault there cannot hide on both sides.
inline Data cipher(crypto::Operation op, const Data& input, const std::string& secret) {
    const std::string key = crypto::md5Hex(secret);
    return crypto::AES128CBCOperation(op, input, key.substr(0, 16), key.substr(16, 16)).value_or(Data{});
}

inline std::string sealPayload(const Value& payload, const std::string& secret = kPasswordDigest) {
    const std::string json = *foundation::json::write(payload);
    return foundation::base64::encode(
        cipher(crypto::Operation::Encrypt, Data(json.begin(), json.end()), secret));
}

// An inbound frame of an envelope: Base64 of the frame-key cipher text, then 0x00.
inline Data inboundEnvelope(const Value& envelope) {
    const std::string json = *foundation::json::write(envelope);
    const std::string text = foundation::base64::encode(
        cipher(crypto::Operation::Encrypt, Data(json.begin(), json.end()), kPassPhrase));
    Data frame(text.begin(), text.end());
    frame.push_back(0x00);
    return frame;
}

// What the client wrote: the frame's marker, its envelope and the deciphered inner data.
struct Outbound {
    std::uint8_t marker = 0;
    long tag = 0;
    Value envelope;
    Value payload;
    int code() const { return envelope["code"].intValue(); }
};

inline std::optional<Outbound> openOutbound(const net::FakeSocketClient::Write& write) {
    const Data& frame = write.data;
    if (frame.size() < 3 || frame.back() != 0x00) return std::nullopt;
    if (std::count(frame.begin(), frame.end(), 0x00) != 1) return std::nullopt;
    auto raw = foundation::base64::decode(
        std::string_view(reinterpret_cast<const char*>(frame.data()) + 1, frame.size() - 2));
    if (!raw) return std::nullopt;
    const Data plain = cipher(crypto::Operation::Decrypt, *raw, kPassPhrase);
    auto envelope = foundation::json::parse(std::string(plain.begin(), plain.end()));
    if (!envelope) return std::nullopt;
    Outbound out{frame.front(), write.tag, *envelope, Value()};
    if (auto data = foundation::base64::decode(out.envelope["data"].text())) {
        const Data inner = cipher(crypto::Operation::Decrypt, *data, kPasswordDigest);
        if (auto payload = foundation::json::parse(std::string(inner.begin(), inner.end())))
            out.payload = *payload;
    }
    return out;
}

// One pulled message as the server lists it.
inline Value unreadItem(std::int64_t msgId, std::int64_t uid, std::int64_t destId,
                        const std::string& sendTime = "2016-05-01 08:00:00") {
    return Value::object({{"msgId", msgId},
                          {"uid", uid},
                          {"xm", "张老师"},
                          {"content", "秘密-" + std::to_string(msgId)},
                          {"msgType", 0},
                          {"destId", destId},
                          {"sendTime", sendTime}});
}

// A logged-in session with its database, the fake socket connected through the shared
// socket and its delegate, a key window, and the message home inside a tab bar of five
// stacks as the main screen has it. The home loads (and pulls) when start() is called.
class HomeFixture : public school::test::AppTest {
protected:
    void SetUp() override {
        (void)foundation::setDefaultTimeZone("Asia/Shanghai");
        setUpSession();
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer, "receivedAMsg",
            [this](const foundation::Notification& n) { announced.push_back(n.userInfo); });
    }

    // A new start of the program on the same files: a new session record, socket and defaults.
    void restartApp() {
        window.reset();
        tabs.reset();
        home.reset();
        restart();
        setUpSession();
    }

    // A logged-in session with its database, connected through the fake socket.
    void setUpSession() {
        foundation::Config config;
        config.socketPassPhrase = kPassPhrase;
        school::AppConfig::set(config);
        school::SocketShared::setDelegate(std::make_shared<school::socketDelegate>());

        user = school::Util::getCurrentUserInfo();
        user->identity().uid = std::to_string(kMe);
        user->setSsid("ssid-of-the-session");
        user->setPassword(kPasswordDigest);
        user->connection().Pi = kPassPhrase;
        user->connection().networkStatus = 2;
        env().reachability()->setStatusForTesting(net::Reachability::ReachableViaWiFi);
        school::UserDatabase database(user);
        ASSERT_TRUE(database.dataBase());
        database.createDBTable();
        user->settingDic = school::UserDatabase::defaultSettings();

        auto socket = school::SocketShared::sharedSocket();
        ASSERT_TRUE(socket->connectToHost("127.0.0.1", 8007, core::seconds(2)));
        fake->acceptConnect();
        fake->clearWritten();
    }

    void TearDown() override {
        window.reset();
        tabs.reset();
        home.reset();
    }

    // The main screen's shape: the home at index 0, the chat stack at 1, the circle at 3.
    void start() {
        home = std::make_shared<HomePageViewController>();
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        stacks.push_back(std::make_shared<school::mainNavViewController>(home));
        for (int i = 1; i < 5; ++i)
            stacks.push_back(
                std::make_shared<school::mainNavViewController>(std::make_shared<ui::ViewController>()));
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers(stacks);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        (void)home->view();
    }

    HomePageModel& model() { return *home->model(); }

    // Everything written since the last call, opened; a frame that does not open fails.
    std::vector<Outbound> takeWritten() {
        std::vector<Outbound> out;
        for (const auto& w : fake->written()) {
            auto opened = openOutbound(w);
            EXPECT_TRUE(opened) << "a frame the far side cannot open";
            if (opened) out.push_back(*opened);
        }
        fake->clearWritten();
        return out;
    }

    void answer(int code, const Value& err, const std::optional<Value>& payload) {
        Value envelope = Value::object({{"code", code}, {"err", err}});
        if (payload) envelope.set("data", sealPayload(*payload));
        fake->receive(inboundEnvelope(envelope));
    }

    std::optional<std::string> chatBadge() { return tabs->viewControllers()[1]->tabBarItem()->badgeValue(); }
    bool dotShown(int index) { return tabs->tabBar()->viewWithTag(101 + index) != nullptr; }

    std::vector<Value> rows(const std::string& sql, const std::vector<Value>& values = {}) {
        auto result = user->db->query(sql, values);
        EXPECT_TRUE(result) << sql;
        return result ? *result : std::vector<Value>{};
    }
    void exec(const std::string& sql, const std::vector<Value>& values) {
        ASSERT_TRUE(user->db->run(sql, values)) << sql;
    }

    std::shared_ptr<school::UserData> user;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<HomePageViewController> home;
    std::vector<Value> announced;
    std::shared_ptr<int> observer = std::make_shared<int>(0);
};

} // namespace home_test
