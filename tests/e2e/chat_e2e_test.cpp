// The conversation window against the stand-in over loopback: a teacher logged in through the
// log-in screen sends to a parent (and a group), the parent answers through the stand-in, and
// the stand-in's own store says what reached whom.
// The send state machine runs through the stand-in's socket faults (answers withheld for a
// while, error answers without carrying the request out); the 15.0 s waits run on the manual
// clock, socket and HTTP I/O for real through runUntil.

#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatWindowViewController.h"
#include "chat/KeyBordVIew.h"
#include "chat/PendingChatMessages.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TextView.h"
#include "standin/Store.h"
#include "tests/support/child_process.h"
#include "tests/support/e2e_fixture.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;
using Fault = standin::LongConnectionFault;

constexpr std::int64_t kTeacher = 10001;
constexpr std::int64_t kParent = 10101;

class ChatE2E : public school::test::E2ETest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        logIn("13800000001", "teach001");
    }

    void TearDown() override {
        chat.reset();
        E2ETest::TearDown();
    }

    void openWithParent() { openChat(std::to_string(kParent), "0"); }
    void openChat(const std::string& destId, const std::string& destType) {
        mainTabBar()->setSelectedIndex(1);
        chat = ChatWindowViewController::initWithID(destId, destType);
        chat->setTitle("会话");
        chat->setHidesBottomBarWhenPushed(true);
        chatStack()->pushViewController(chat, false);
        driver->settle();
    }
    void leave() {
        chatStack()->popViewController(false);
        driver->settle();
    }

    // Types and taps "发送"; the hash of the new message.
    std::string send(const std::string& text) {
        auto bar = KeyBordVIew::customKeyboard();
        EXPECT_TRUE(driver->tap(bar->mTextView));
        EXPECT_TRUE(driver->paste(text));
        EXPECT_TRUE(driver->tap(bar->mTalkBtn));
        driver->settle();
        return chat->rowCount() == 0 ? std::string() : chat->cellFrame(chat->rowCount() - 1)->msgHash;
    }

    void fault(Fault::Kind kind, int err = 0, core::Duration delay = {}) {
        Fault f;
        f.kind = kind;
        f.code = 200;
        f.uid = kTeacher;
        f.err = err;
        f.delay = delay;
        ASSERT_TRUE(service->longConnection()->injectFault(f));
    }

    std::string stateOf(const std::string& hash) const {
        for (std::size_t row = 0; row < chat->rowCount(); ++row)
            if (chat->cellFrame(row)->msgHash == hash) return chat->cellFrame(row)->isSuccess;
        return "(none)";
    }
    bool waitForState(const std::string& hash, const std::string& state) {
        return loop.runUntil([&] { return stateOf(hash) == state; }, kWait);
    }
    std::vector<Value> ownRows(const std::string& hash) {
        return user->db->query("SELECT * FROM Msg WHERE hash=?", {Value(hash)}).valueOr({});
    }
    std::size_t pending(const std::string& hash) const {
        std::size_t n = 0;
        for (const auto& e : PendingChatMessages::shared()->msgIdArr())
            if (e.hashStr == hash) ++n;
        return n;
    }
    // How often the stand-in took the message for the parent.
    std::size_t deliveredToParent(const std::string& hash) {
        auto rows = service->store().query(
            "SELECT count(*) AS n FROM messages m JOIN deliveries d ON d.messageId = m.id "
            "WHERE m.hash=? AND d.recipient=?",
            {Value(hash), Value(kParent)});
        return rows && !rows->empty() ? static_cast<std::size_t>((*rows)[0]["n"].integerValue()) : 0;
    }

    std::vector<Value> rowsOf(std::int64_t conversation) {
        return user->db->query("SELECT * FROM Msg WHERE with=? ORDER BY rowid", {Value(conversation)})
            .valueOr({});
    }
    // Recipients of the stand-in's messages with that hash, and how often each got it.
    std::vector<Value> recipients(const std::string& hash) {
        return service->store()
            .query("SELECT d.recipient AS uid, count(*) AS n FROM messages m JOIN deliveries d ON "
                   "d.messageId = m.id "
                   "WHERE m.hash=? GROUP BY d.recipient ORDER BY d.recipient",
                   {Value(hash)})
            .valueOr({});
    }

    std::shared_ptr<ChatWindowViewController> chat;
};

// The stand-in as a program of its own, so that it can be killed: started on free ports, then
// again on the same ports and data after a kill -9.
class ChatWithAKilledStandin : public ChatE2E {
protected:
    static constexpr int kStartMs = 60000;
    static constexpr const char* kToken = "chat-kill-admin-token-0123456789";

    void SetUp() override {
        const std::string dir = standinDir.path();
        writeConfig(dir + "/first.json", Value::object({}));
        ASSERT_TRUE(standin.spawn({test_support::programNextToTest("standin"), "--config",
                                   dir + "/first.json", "--data-dir", dir + "/data", "--port-base", "0"}));
        const auto ready = standin.readLine(kStartMs);
        ASSERT_TRUE(ready && ready->starts_with("standin ready ")) << ready.value_or("no ready line");
        auto client = foundation::json::parse(readAll(dir + "/data/client.json"));
        ASSERT_TRUE(client);
        auto parsed = foundation::Config::fromValue(client.value(), "stand-in");
        ASSERT_TRUE(parsed) << parsed.error().message;
        config = parsed.value();
        AppConfig::set(config);
        adminPort = portIn(*ready, " admin=");
        // The same ports after a restart, where the client looks for them.
        writeConfig(dir + "/again.json",
                    Value::object({{"ports", Value::object({{"security", portIn(*ready, " security=")},
                                                            {"http", portIn(*ready, " http=")},
                                                            {"file", portIn(*ready, " file=")},
                                                            {"socket", portIn(*ready, " socket=")},
                                                            {"admin", adminPort}})}}));
        startClient();
        listen({"444Authentication", "reloadUnreadMsg", "306loginedSomewhere", "receivedAMsg"});
        logIn("13800000001", "teach001");
    }

    void writeConfig(const std::string& path, Value config) {
        config.set("socketPassPhrase", kPassPhrase);
        config.set("adminToken", kToken);
        config.set("passwordHashIterations", 1000);
        std::ofstream(path) << foundation::json::write(config).value();
    }
    static std::string readAll(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static int portIn(const std::string& line, const char* name) {
        const auto at = line.find(name) + std::strlen(name);
        return std::stoi(line.substr(at, line.find(' ', at) - at));
    }

    bool adminPost(const std::string& path, const Value& body) {
        net::HttpOptions options;
        options.headers.push_back({"X-Admin-Token", kToken});
        std::optional<bool> done;
        HttpManager::shared()->postJson(
            "http://127.0.0.1:" + std::to_string(adminPort) + path, body,
            [&](const net::HttpResponse& response) {
                done = response.ok() && response.json["err"] == Value(0);
            },
            options);
        return loop.runUntil([&] { return done.has_value(); }, kWait) && *done;
    }

    // The stand-in's own rows, read from its database as another process reads it.
    std::vector<Value> storedRows(const std::string& sql, const std::vector<Value>& values) {
        auto db = foundation::Database::open(standinDir.path() + "/data/standin.db");
        if (!db) return {};
        return db.value()->query(sql, values).valueOr({});
    }

    test_support::ChildProcess standin;
    int adminPort = 0;
};

// Each case sends one text; after the answer (or its absence) the shown state, the own row,
// the pending list and what reached the parent are as the table says.
TEST_F(ChatE2E, TheSendStateMachine) {
    openWithParent();
    const struct {
        const char* name;
        Fault::Kind kind;
        int err;
        int delaySeconds;
        const char* alert;   // "" for none
        const char* logLine; // "" for none
        const char* shown;   // after the answer, or after 15 s without one
        const char* row;
        std::size_t delivered;
    } cases[] = {
        {"acknowledged in time", Fault::Kind::Garble, 0, -1, "", "", "1", "1", 1},
        {"no answer for 15 s", Fault::Kind::Delay, 0, 3, "", "", "2", "2", 1},
        {"no right", Fault::Kind::Error, 1, 0, "无权限", "", "2", "2", 0},
        {"no such user", Fault::Kind::Error, 2, 0, "用户不存在", "", "2", "2", 0},
        {"no such file", Fault::Kind::Error, 3, 0, "文件不存在", "", "2", "2", 0},
        {"bad packet", Fault::Kind::Error, 90, 0, "", "chatWindow--数据包不合法", "2", "2", 0},
        {"server error", Fault::Kind::Error, 99, 0, "", "chatWindow--服务端错误", "2", "2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.delaySeconds > 0)
            fault(c.kind, 0, core::seconds(c.delaySeconds));
        else if (c.delaySeconds == 0)
            fault(c.kind, c.err);
        const std::string hash = send(std::string("消息 ") + c.name);
        ASSERT_EQ(hash.size(), 32u);
        // (An answer in time may already be in.)
        if (c.delaySeconds >= 0) {
            EXPECT_EQ(stateOf(hash), "0");
        }
        if (*c.alert || *c.logLine) {
            ASSERT_TRUE(loop.runUntil([&] { return driver->hasAlert() || logged(c.logLine); }, kWait));
            if (*c.alert) {
                auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
                ASSERT_TRUE(alert);
                EXPECT_EQ(alert->title(), c.alert);
                ASSERT_TRUE(driver->pressAlertButton(0));
            }
        }
        if (std::string(c.shown) == "1") {
            ASSERT_TRUE(waitForState(hash, "1"));
        } else {
            EXPECT_EQ(stateOf(hash), "0") << "sending until its wait runs out";
            driver->advance(15);
            EXPECT_EQ(stateOf(hash), "2");
        }
        const auto rows = ownRows(hash);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["isSuccess"].stringValue(), c.row);
        EXPECT_EQ(rows[0]["msgid"].integerValue() > 0, std::string(c.row) == "1")
            << "the server's id once sent";
        EXPECT_EQ(pending(hash), std::string(c.row) == "1" ? 0u : 1u);
        // The stand-in works on its own thread.
        EXPECT_TRUE(loop.runUntil([&] { return deliveredToParent(hash) == c.delivered; }, kWait));

        if (c.delaySeconds > 0) {
            // The answer comes after all: the message is sent, and there is nothing to resend.
            ASSERT_TRUE(waitForState(hash, "1"));
            EXPECT_EQ(ownRows(hash)[0]["isSuccess"].stringValue(), "1");
            EXPECT_EQ(pending(hash), 0u);
        } else if (c.delivered == 0) {
            // Sent again from its resend button: acknowledged, and taken once.
            std::size_t row = 0;
            while (chat->cellFrame(row)->msgHash != hash)
                ++row;
            chat->repeatActionWith(ui::IndexPath::forRow(static_cast<int>(row), 0));
            ASSERT_TRUE(driver->pressAlertButton(0));
            ASSERT_TRUE(waitForState(hash, "1"));
            EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->msgHash, hash) << "a resend moves to the bottom";
            EXPECT_EQ(ownRows(hash)[0]["isSuccess"].stringValue(), "1");
            EXPECT_EQ(pending(hash), 0u);
        }
        EXPECT_EQ(deliveredToParent(hash), 1u);
    }
}

TEST_F(ChatE2E, AnAcknowledgementAfterTheWindowClosedMarksTheRowSent) {
    openWithParent();
    fault(Fault::Kind::Delay, 0, core::seconds(1));
    const std::string hash = send("走了再回答");
    leave();
    chat.reset();
    ASSERT_TRUE(loop.runUntil(
        [&] { return ownRows(hash).size() == 1 && ownRows(hash)[0]["isSuccess"] == Value("1"); }, kWait));
    EXPECT_GT(ownRows(hash)[0]["msgid"].integerValue(), 0);
    EXPECT_EQ(pending(hash), 0u);

    openWithParent();
    ASSERT_EQ(chat->rowCount(), 1u);
    EXPECT_EQ(chat->cellFrame(0)->isSuccess, "1") << "shown as sent, with no resend button";
    EXPECT_EQ(deliveredToParent(hash), 1u);
}

// A teacher and a parent who are friends: texts with an emoticon both ways, a picture and a
// message to a group of three; the history is there after a new start, and deleting it takes
// its rows and the conversation's row.
TEST_F(ChatE2E, FriendsExchangeTextsAPictureAndAGroupMessage) {
    ASSERT_TRUE(user->emojiDic.isDictionary() && !user->emojiDic.dict().empty())
        << "the emoticons after log-in";
    const auto& [emoticonKey, emoticonValue] = *user->emojiDic.dict().begin();
    const std::string emoticon = emoticonValue.stringValue();
    openWithParent();

    // Typed with the emoticon's text; it travels as its key and shows as its text.
    const std::string hello = send("周五见" + emoticon);
    ASSERT_TRUE(waitForState(hello, "1"));
    auto taken =
        service->store().query("SELECT content FROM messages WHERE hash=?", {Value(hello)}).valueOr({});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]["content"].stringValue(), "周五见" + emoticonKey);
    EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->chartMessage()->content, "周五见" + emoticon);
    EXPECT_EQ(recipients(hello).size(), 1u);

    // The parent answers: it shows once in the open window.
    standin::ChatMessage answer;
    answer.senderId = kParent;
    answer.destId = kTeacher;
    answer.content = "好的" + emoticonKey;
    answer.hash = "answer-from-the-parent";
    ASSERT_TRUE(service->longConnection()->sendChat(answer));
    ASSERT_TRUE(loop.runUntil([&] { return chat->rowCount() == 2; }, kWait));
    driver->settle();
    EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->chartMessage()->content, "好的" + emoticon);
    EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->chartMessage()->messageType, 0);

    // A picture from the album: uploaded to the file server, then sent by its key.
    auto& album = media::PhotoLibrary::shared();
    ASSERT_TRUE(foundation::FileManager::createDirectories(album.folder()));
    auto photo = graphics::Image::create(1200, 900, 1.0, graphics::Color::rgb(30, 140, 200));
    ASSERT_TRUE(album.save(*photo->jpegData(0.9), "jpg"));
    ASSERT_TRUE(driver->tap(KeyBordVIew::customKeyboard()->addBtn));
    auto albumLabel = driver->find("Label'相册'");
    ASSERT_TRUE(albumLabel && driver->tap(albumLabel->superview()->shared()));
    driver->advance(0.4);
    ASSERT_TRUE(driver->tap("#1"));
    ASSERT_TRUE(driver->pressAlertButton(0)) << "发送";
    driver->advance(0.4);
    ASSERT_EQ(chat->rowCount(), 3u);
    const std::string picture = chat->cellFrame(chat->rowCount() - 1)->msgHash;
    ASSERT_TRUE(waitForState(picture, "1"));
    const std::string key = chat->cellFrame(chat->rowCount() - 1)->chartMessage()->content;
    auto files = service->store().query("SELECT location FROM files WHERE key=?", {Value(key)}).valueOr({});
    ASSERT_EQ(files.size(), 1u) << key;
    EXPECT_EQ(files[0]["location"].stringValue(), "chat");
    EXPECT_EQ(ownRows(picture)[0]["content"].stringValue(), key);
    EXPECT_EQ(recipients(picture).size(), 1u);
    leave();

    // To the group of three: each other member gets it once.
    openChat("504", "1");
    const std::string toGroup = send("家委会周五开会");
    ASSERT_TRUE(waitForState(toGroup, "1"));
    const auto got = recipients(toGroup);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got)
        EXPECT_EQ(r["n"].integerValue(), 1) << r["uid"].describe();
    leave();
    EXPECT_EQ(rowsOf(kParent).size(), 3u);

    // A new start on the same files: the conversation's history is there, sent and received.
    const Value emoticons = user->emojiDic;
    chat.reset();
    endClient();
    restart();
    user = Util::getCurrentUserInfo();
    user->identity().uid = std::to_string(kTeacher);
    user->emojiDic = emoticons; // as the log-in loads them
    ASSERT_TRUE(UserDatabase(user).dataBase());
    window = std::make_shared<ui::Window>();
    auto stack = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
    driver = std::make_unique<ui::test::Driver>(window);
    chat = ChatWindowViewController::initWithID(std::to_string(kParent), "0");
    stack->pushViewController(chat, false);
    driver->settle();
    ASSERT_EQ(chat->rowCount(), 3u);
    EXPECT_EQ(chat->cellFrame(1)->chartMessage()->content, "好的" + emoticon);
    EXPECT_EQ(chat->cellFrame(2)->chartMessage()->content, key);
    for (std::size_t row = 0; row < chat->rowCount(); ++row)
        EXPECT_EQ(chat->cellFrame(row)->isSuccess, "1");

    // Deleting the history: its rows and the conversation's row go, the group's stay.
    ASSERT_TRUE(driver->tap(chat->nextButton()));
    ASSERT_TRUE(driver->tap("Button'删除聊天记录'"));
    ASSERT_TRUE(driver->pressAlertButton(1)) << "确定";
    EXPECT_EQ(chat->rowCount(), 0u);
    EXPECT_TRUE(rowsOf(kParent).empty());
    EXPECT_TRUE(user->db->query("SELECT * FROM UID WHERE uid=?", {Value(kParent)}).valueOr({}).empty());
    EXPECT_EQ(rowsOf(504).size(), 1u);
    stack->popViewController(false);
    driver->settle();
}

// An acknowledgement leaves only after its commit: a kill -9 right after it loses nothing, and
// the stand-in started again on the same data has the message for the parent.
TEST_F(ChatWithAKilledStandin, AnAcknowledgedMessageOutlivesAKillRightAfterItsAnswer) {
    openWithParent();
    const std::string hash = send("应答之后就断电");
    ASSERT_TRUE(waitForState(hash, "1"));
    EXPECT_EQ(standin.stop(SIGKILL, kStartMs), -1) << "killed";

    const std::string dir = standinDir.path();
    ASSERT_TRUE(standin.spawn({test_support::programNextToTest("standin"), "--config", dir + "/again.json",
                               "--data-dir", dir + "/data"}));
    const auto ready = standin.readLine(kStartMs);
    ASSERT_TRUE(ready && ready->starts_with("standin ready ")) << ready.value_or("no ready line");
    const auto rows = storedRows("SELECT m.content FROM messages m JOIN deliveries d ON d.messageId = m.id "
                                 "WHERE m.hash=? AND d.recipient=?",
                                 {Value(hash), Value(kParent)});
    ASSERT_EQ(rows.size(), 1u) << "stored for the parent";
    EXPECT_EQ(rows[0]["content"].stringValue(), "应答之后就断电");
}

// The stand-in stores a message and is killed before it answers; the message shows as failed,
// and its resend (the same hash) after the restart is that message: the parent has it once.
TEST_F(ChatWithAKilledStandin, AResendAfterAKillBetweenStoringAndAnsweringIsStoredOnce) {
    openWithParent();
    ASSERT_TRUE(adminPost(
        "/admin/fault",
        Value::object({{"socket", "delay"}, {"code", 200}, {"uid", kTeacher}, {"delaySeconds", 600}})));
    const std::string hash = send("断电前发出的消息");
    const char* const stored = "SELECT m.id FROM messages m JOIN deliveries d ON d.messageId = m.id "
                               "WHERE m.hash=? AND d.recipient=?";
    ASSERT_TRUE(loop.runUntil(
        [&] {
            return storedRows(stored, {Value(hash), Value(kParent)}).size() == 1;
        },
        kWait))
        << "stored, its answer held back";
    const std::int64_t id = storedRows(stored, {Value(hash), Value(kParent)})[0]["id"].integerValue();
    EXPECT_EQ(standin.stop(SIGKILL, kStartMs), -1) << "killed";
    ASSERT_TRUE(loop.runUntil([&] { return !user->connection().isOnline; }, kWait));

    // The client's idle HTTPS connection belonged to the killed stand-in.
    env().setHttpTransport(nullptr);
    const std::string dir = standinDir.path();
    ASSERT_TRUE(standin.spawn({test_support::programNextToTest("standin"), "--config", dir + "/again.json",
                               "--data-dir", dir + "/data"}));
    const auto ready = standin.readLine(kStartMs);
    ASSERT_TRUE(ready && ready->starts_with("standin ready ")) << ready.value_or("no ready line");
    const std::size_t authenticated = count("444Authentication");
    driver->advance(15); // the message's wait runs out; the heartbeat finds the connection gone
    EXPECT_EQ(stateOf(hash), "2");
    ASSERT_TRUE(loop.runUntil([&] { return count("444Authentication") > authenticated; }, kWait));

    std::size_t row = 0;
    while (chat->cellFrame(row)->msgHash != hash)
        ++row;
    chat->repeatActionWith(ui::IndexPath::forRow(static_cast<int>(row), 0));
    ASSERT_TRUE(driver->pressAlertButton(0)) << "重新发送";
    ASSERT_TRUE(waitForState(hash, "1"));
    EXPECT_EQ(ownRows(hash)[0]["msgid"].integerValue(), id) << "acknowledged as the stored message";
    const auto rows = storedRows(stored, {Value(hash), Value(kParent)});
    ASSERT_EQ(rows.size(), 1u) << "the parent has it once";
    EXPECT_EQ(rows[0]["id"].integerValue(), id);
}

} // namespace
