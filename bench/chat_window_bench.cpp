// 1,000 texts sent through a conversation window to the stand-in, each shown, stored, written
// as a 200 request and settled by its acknowledgement, beside the floor: 1,000 frames of the
// same requests written straight on the shared socket and answered by the same
// acknowledgements, with no window. The run ends with the ratio of the two. The stand-in runs
// on threads of its own.
#include "Suite.h"
#include "chat/ChartCellFrame.h"
#include "chat/ChatWindowViewController.h"
#include "chat/PendingChatMessages.h"
#include "common/environment/AppEnvironment.h"
#include "common/longconn/SocketShared.h"
#include "common/longconn/StringMd5.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "standin/Service.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

// Each round sends this many texts or frames, waits for the acknowledgement counter to rise by
// this much, and the benchmarks multiply it by their iteration count for items processed.
constexpr int kMessages = 1000;
// Every message carries this same text; only the raw path varies the hash by appending a serial
// number, so the window and raw rounds send the same content bytes.
constexpr const char* kText = "明天的数学作业是第 35 页练习题 1-6，请家长签字。";
constexpr const char* kPassPhrase = "bench-chat-pass-phrase-0123456789-abcdefghijklmnopq";
// Bounds every wait on the run loop: the two logins, the first authentication and each round's
// acknowledgements; a round not settled within it fails.
const core::Duration kWait = core::seconds(60);

// The stand-in and a logged-in teacher with an authenticated long connection and an open
// database, made once for the whole run.
class Conversation {
public:
    // Built on the first call from whichever benchmark runs first, before that benchmark's timed
    // loop, and then shared by both, so the service start, logins and authentication stay out of
    // every measurement.
    static Conversation& shared() {
        static Conversation instance;
        return instance;
    }
    // True only if the constructor ran to its last line; each early return leaves it false, and
    // both benchmarks then skip.
    bool ready() const { return m_ready; }

    // A new window with the parent; every text typed and sent; all acknowledgements in.
    bool throughTheWindow() {
        // Each round opens a fresh window, pushes it without animation and lets the loop go idle,
        // so its setup is finished before the first text is sent.
        auto chat = ChatWindowViewController::initWithID(m_parent, "0");
        m_nav->pushViewController(chat, false);
        m_loop.runUntilIdle();
        // The counter never resets across rounds or benchmarks, so the goal is the current count
        // plus one round: after two finished rounds it is 2000 and this round waits for 3000.
        const std::size_t target = m_acks + kMessages;
        auto text = std::make_shared<ui::TextView>();
        // All thousand texts are typed and sent here back to back; the wait below then pumps the
        // loop until the observer has counted the matching acknowledgements or the time runs out.
        for (int i = 0; i < kMessages; ++i) {
            text->setText(kText);
            chat->talkBtnClick(*text);
        }
        const bool settled = m_loop.runUntil([&] { return m_acks >= target; }, kWait);
        // The failure counter is also cumulative, so one failed acknowledgement in any earlier
        // round fails every later round too.
        bool allSent = settled && m_failures == 0;
        // Besides the counted acknowledgements, every row the window shows must have been marked
        // "1" as a success.
        for (std::size_t row = 0; row < chat->rowCount(); ++row)
            allSent = allSent && chat->cellFrame(row)->isSuccess == "1";
        // Popping and idling returns the navigation stack to its bare root, so the next round
        // starts from the same state.
        m_nav->popViewController(false);
        m_loop.runUntilIdle();
        return allSent;
    }

    // The same requests as frames straight on the socket.
    bool rawFrames() {
        const std::size_t target = m_acks + kMessages;
        auto socket = SocketShared::sharedSocket();
        auto user = Util::getCurrentUserInfo();
        // Each frame is written and followed by one read request, and the next write starts
        // without waiting for an answer; acknowledgements are only counted once the loop runs
        // below.
        for (int i = 0; i < kMessages; ++i) {
            const Value payload =
                Value::object({{"destId", std::stoi(m_parent)},
                               {"destType", 0},
                               {"content", kText},
                               {"hash", md5HexDigest(kText + std::to_string(++m_rawSerial))}});
            // The payload is enciphered with the password key by encDataWithPswDic, wrapped with
            // the session's ssid, then the whole envelope enciphered by encDataWithDic: the same
            // nesting the raw floor must reproduce.
            socket->writeData(
                Util::encDataWithDic(Value::object(
                    {{"ssid", user->ssid()}, {"data", Util::encDataWithPswDic(payload)}, {"code", 200}})),
                net::SocketClient::kNoTimeout, 200);
            socket->readData(net::SocketClient::kNoTimeout, 200);
        }
        return m_loop.runUntil([&] { return m_acks >= target; }, kWait) && m_failures == 0;
    }

    // The window drops its root before being released, then the window goes before the navigation
    // controller, so it no longer holds the stack; the service is stopped last, after every client
    // object that talks to it.
    ~Conversation() {
        if (m_window) m_window->setRootViewController(nullptr);
        m_window.reset();
        m_nav.reset();
        m_appDelegate.reset();
        m_env.reset();
        m_service.reset();
    }

private:
    // Every step depends on the one before it, so any failure returns early, leaves m_ready false
    // and leaves the rest unbuilt.
    Conversation() {
        standin::Settings settings;
        settings.dataDir = m_standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "bench-chat-admin-token-0123456789";
        // A round sends a thousand messages from one user, far past a person's pace.
        settings.chatMessagesPerUserAMinute = std::numeric_limits<std::size_t>::max();
        m_service = std::make_unique<standin::Service>(settings);
        if (!m_service->start()) return;
        // The client's configuration comes from the running service, so the environment built next
        // talks to that service's addresses.
        auto config = foundation::Config::fromValue(m_service->clientConfig(), "stand-in");
        if (!config) return;
        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = std::move(config).value();
        m_env = std::make_unique<AppEnvironment>(std::move(options));

        // Both logins go through HttpManager, so they need the environment in place; a login that
        // times out returns a null Value.
        const Value teacher = login("13800000001", "teach001");
        // The parent's uid becomes both the conversation's id for the window and the numeric
        // destId of raw frames.
        m_parent = login("13900000001", "parent01")["uid"].describe();
        // The shared session is filled from the teacher's login, so the window and the raw frames
        // take their ssid and password key from it.
        auto user = Util::getCurrentUserInfo();
        user->setSsid(teacher["ssid"].stringValue());
        user->identity().uid = teacher["uid"].describe();
        user->identity().xm = "王丽";
        user->identity().account = "13800000001";
        // The session keeps the MD5 digest of the password, the same digest that login() sends.
        user->setPassword(crypto::md5Hex(std::string("teach001")));
        user->connection().networkStatus = 2;
        user->emojiDic = Value::object({{"[微笑]", "\U0001F60A"}});
        if (!UserDatabase(user).dataBase()) return;

        // Both observers are registered before the long connection is started, so neither the
        // first authentication nor an early acknowledgement can be missed.
        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "444Authentication", [this](const foundation::Notification&) { ++m_auth; });
        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "200SendMsgSuc", [this, user](const foundation::Notification&) {
                ++m_acks;
                if (user->connection().err.intValue() != -1) ++m_failures;
            });
        m_appDelegate = std::make_shared<AppDelegate>();
        m_appDelegate->startLongConnectionServices();
        m_appDelegate->reconnectSocketService();
        // Setup waits for the first authentication notification and then requires the connection's
        // err to be -1, the same value the acknowledgement observer treats as success.
        if (!m_loop.runUntil([&] { return m_auth > 0; }, kWait) || user->connection().err.intValue() != -1)
            return;

        m_window = std::make_shared<ui::Window>();
        // The stack's root is an empty view controller; each window round is pushed on top of it
        // and popped again.
        m_nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        m_window->setRootViewController(m_nav);
        m_window->makeKeyAndVisible();
        m_ready = true;
    }

    // Posts the account with the MD5 of the password to the security server and pumps the loop
    // until the callback has run or kWait passes, returning the answer's "info" element.
    Value login(const std::string& account, const std::string& password) {
        Value info;
        bool done = false;
        HttpManager::shared()->postJson(
            AppConfig::securityServer() + "/login",
            Value::object({{"account", account}, {"password", crypto::md5Hex(password)}}),
            [&](const net::HttpResponse& response) {
                info = response.json["info"];
                done = true;
            });
        m_loop.runUntil([&] { return done; }, kWait);
        return info;
    }

    // Declared first so it is destroyed last: log lines are dropped from setup through the end of
    // teardown.
    core::Log::Scope m_quiet{[](std::string_view) {}};
    core::RunLoop m_loop;
    // The directories are declared before the service and the environment, so they outlive both
    // when the object is destroyed.
    foundation::TemporaryDirectory m_standinDir;
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<standin::Service> m_service;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::NavigationController> m_nav;
    // Serves only as the token under which both observers are registered.
    std::shared_ptr<int> m_observer = std::make_shared<int>(0);
    std::string m_parent;
    std::size_t m_auth = 0;
    std::size_t m_acks = 0;
    std::size_t m_failures = 0;
    int m_rawSerial = 0;
    bool m_ready = false;
};

// The shared conversation is fetched outside the timed loop; a failed round stops the benchmark at
// once with an error.
void BM_ChatWindow1000TextsAcknowledged(benchmark::State& state) {
    auto& conversation = Conversation::shared();
    if (!conversation.ready()) {
        state.SkipWithError("the stand-in or the authenticated connection did not come up");
        return;
    }
    for (auto _ : state)
        if (!conversation.throughTheWindow()) {
            state.SkipWithError("not every message was acknowledged");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_Raw1000ChatFramesAcknowledged(benchmark::State& state) {
    auto& conversation = Conversation::shared();
    if (!conversation.ready()) {
        state.SkipWithError("the stand-in or the authenticated connection did not come up");
        return;
    }
    for (auto _ : state)
        if (!conversation.rawFrames()) {
            state.SkipWithError("not every frame was acknowledged");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

} // namespace

int main(int argc, char** argv) {
    // The stand-in and the client store each message; a memory-backed folder keeps the
    // disk's flush time out of what is measured. TMPDIR set by the caller wins.
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 0);
    bench::Suite suite;
    // Real time is measured because most of the work runs on the service's threads and in waits on
    // the loop, which the main thread's CPU time would not show.
    const auto io = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    suite.add("BM_ChatWindow1000TextsAcknowledged", BM_ChatWindow1000TextsAcknowledged, io);
    suite.add("BM_Raw1000ChatFramesAcknowledged", BM_Raw1000ChatFramesAcknowledged, io);
    // Reports the window's time over the raw frames' time.
    suite.compare("window / raw frames", "BM_ChatWindow1000TextsAcknowledged",
                  "BM_Raw1000ChatFramesAcknowledged");
    return suite.run(argc, argv);
}
