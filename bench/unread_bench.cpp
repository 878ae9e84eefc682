// An unread pull of 10,000 chat messages from the stand-in, as the message home makes it over
// the authenticated long connection (201 page by page, each message stored with its show time,
// counted and announced, every page acknowledged with 202), beside its floor: raw SQLite
// inserts of the same Msg and UID rows, prepared once, in one transaction. The same pull runs
// again with the chat tab on show (its conversation list follows every announced message):
// it should cost little more than without it. The run ends with the ratios. Then pulls of 5,000 and 50,000
// short messages, every page a full hundred, so that each acknowledgement lists every id of the pull so far
// (for information).
#include "Suite.h"
#include "chat/ChatMainViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "home/HomePageModel.h"
#include "home/HomePageViewController.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "shell/AppDelegate.h"
#include "standin/Service.h"
#include "standin/Store.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr int kMessages = 10000;
constexpr const char* kPassPhrase = "bench-unread-pass-phrase-0123456789-abcdefghijklmno";
const core::Duration kWait = core::seconds(120);
// The receiver and the five friends who write to her.
constexpr const char* kReceiver = "13800000001";
constexpr const char* kReceiverPassword = "teach001";
const char* const kSenders[] = {"13900000011", "13900000012", "13900000013", "13900000014", "13900000015"};

// The stand-in with 10,000 messages waiting for the receiver, and the receiver's client: her
// session, database, authenticated long connection and the message home's model. Made once.
class Pull {
public:
    static Pull& shared() {
        if (!instance()) instance().reset(new Pull);
        return *instance();
    }
    // Before main returns, so that the environment ends while the platform's statics live.
    static void release() { instance().reset(); }

    bool ready() const { return m_ready; }
    // The rows of the pulled messages as the client stores them.
    const std::vector<std::vector<Value>>& msgRows() const { return m_rows; }
    const std::string& dataDir() const { return m_clientDir.path(); }

    // `count` new messages waiting on the service (long ones, or short ones that fill whole
    // pages); none stored on the client. New ones each round rather than the same ones
    // undelivered again: an acknowledgement of the last round still on its way would otherwise
    // mark them delivered before they were sent.
    bool reset(int count = kMessages, bool shortContent = false) {
        auto user = Util::getCurrentUserInfo();
        for (const char* sql : {"DELETE FROM Msg", "DELETE FROM UID", "DELETE FROM UnreadMsg"})
            if (!user->db->run(sql)) return false;
        user->uRdCnt = Value(foundation::Dictionary{});
        user->unreadCount = 0;
        user->lastMsgID.clear();
        m_expected = count;
        // The first round of the long ones takes the messages seeded at the start.
        if (!shortContent && count == kMessages && undelivered() == kMessages) return true;
        // What another benchmark left waiting is not this one's.
        if (!m_service->store().run("UPDATE deliveries SET delivered=1 WHERE recipient=?",
                                    {Value(m_receiverUid)}))
            return false;
        return seed(count, shortContent);
    }

    // The chat tab on show during the pulls (its list follows "receivedAMsg"), or gone.
    void showChatTab(bool shown) {
        m_chat.reset();
        if (!shown) return;
        m_chat = std::make_shared<ChatMainViewController>();
        m_chat->view();
        m_chat->beginAppearanceTransition(true, false);
        m_chat->endAppearanceTransition();
    }

    // One pull, until everything is stored and acknowledged with both passes ended. A page cut
    // short by the frame's size ends a pass early; the service sends the rest after the
    // acknowledgement and the client goes on with it, so the passes may end more than once.
    bool pull() {
        auto& model = *m_home->model();
        model.reloadUnreadMsg();
        return m_loop.runUntil(
                   [&] {
                       return model.destTypeFlag() == 1 && model.unreadMsgArray().empty() &&
                              storedCount() == m_expected && undelivered() == 0;
                   },
                   kWait) &&
               Util::getCurrentUserInfo()->unreadCount == static_cast<std::uint64_t>(m_expected);
    }

    std::int64_t undelivered() {
        auto rows = m_service->store().query(
            "SELECT COUNT(*) AS n FROM deliveries WHERE recipient=? AND delivered=0", {Value(m_receiverUid)});
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }
    std::int64_t storedCount() {
        auto rows = Util::getCurrentUserInfo()->db->query("SELECT COUNT(*) AS n FROM Msg");
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }

    ~Pull() {
        m_chat.reset();
        m_home.reset();
        m_appDelegate.reset();
        // Its socket and HTTP client live on this loop: they go before it does.
        m_env.reset();
        m_service.reset();
    }

private:
    static std::unique_ptr<Pull>& instance() {
        static std::unique_ptr<Pull> pull;
        return pull;
    }

    Pull() {
        standin::Settings settings;
        settings.dataDir = m_standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "bench-unread-admin-token-0123456789";
        m_service = std::make_unique<standin::Service>(settings);
        if (!m_service->start()) return;
        m_receiverUid = m_service->store().userByAccount(kReceiver)->uid;
        if (!seed(kMessages, false)) return;

        auto config = foundation::Config::fromValue(m_service->clientConfig(), "stand-in");
        if (!config) return;
        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = std::move(config).value();
        m_env = std::make_unique<AppEnvironment>(std::move(options));

        auto user = Util::getCurrentUserInfo();
        const Value session = login();
        if (session["ssid"].stringValue().empty()) return;
        user->setSsid(session["ssid"].stringValue());
        user->uid = session["uid"].stringValue();
        user->account = kReceiver;
        user->setPassword(crypto::md5Hex(std::string(kReceiverPassword)));
        user->networkStatus = 2;
        UserDatabase database(user);
        if (!database.dataBase()) return;
        database.createDBTable();
        user->settingDic = UserDatabase::defaultSettings();

        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "444Authentication", [this](const foundation::Notification&) { ++m_auth; });
        m_appDelegate = std::make_shared<AppDelegate>();
        m_appDelegate->startLongConnectionServices();
        m_appDelegate->reconnectSocketService();
        if (!m_loop.runUntil([&] { return m_auth > 0; }, kWait) || user->err.intValue() != -1) return;

        m_home = std::make_shared<HomePageViewController>();
        m_home->model()->attach(m_home, static_cast<const void*>(m_home.get()));
        m_ready = true;
    }

    // 10,000 messages from the five friends, a few seconds apart, waiting on the service. The
    // rows the client makes of the first ones are kept for the raw inserts.
    bool seed(int count, bool shortContent) {
        const bool keepRows = m_rows.empty() && !shortContent;
        ++m_round;
        std::vector<std::int64_t> senders;
        for (const char* account : kSenders)
            senders.push_back(m_service->store().userByAccount(account)->uid);
        const auto status = m_service->store().transaction([&](foundation::Database& db) -> core::Status {
            auto message =
                db.prepare("INSERT INTO messages (sender,destId,destType,msgType,content,hash,sendTime) "
                           "VALUES (?,?,0,0,?,?,?)");
            auto delivery =
                db.prepare("INSERT INTO deliveries (messageId,recipient,delivered) VALUES (?,?,0)");
            if (!message) return message.error();
            if (!delivery) return delivery.error();
            for (int i = 0; i < count; ++i) {
                const std::int64_t sender = senders[static_cast<std::size_t>(i) % senders.size()];
                // Some close together (no shown time), some further apart.
                const int seconds = i * 37;
                const std::string sendTime =
                    foundation::format("2016-05-%02d %02d:%02d:%02d", 1 + seconds / 86400,
                                       seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
                // Long enough that the service cuts its pages and sends the rest after each
                // acknowledgement.
                const std::string content =
                    shortContent ? "收到" + std::to_string(i % 90)
                                 : "明天的数学作业是第 " + std::to_string(i % 90 + 1) + " 页，请家长签字。";
                message->reset();
                message->bindAll({Value(sender), Value(m_receiverUid), Value(content),
                                  Value(crypto::md5Hex(foundation::format("bench-%d-%d", m_round, i))),
                                  Value(sendTime)});
                message->step();
                if (auto s = message->status(); !s) return s;
                const std::int64_t id = db.lastInsertRowId();
                delivery->reset();
                delivery->bindAll({Value(id), Value(m_receiverUid)});
                delivery->step();
                if (auto s = delivery->status(); !s) return s;
                if (keepRows)
                    m_rows.push_back({Value(id), Value(sender), Value("家长"), Value(content), Value(0),
                                      Value(m_receiverUid), Value(0), Value(""), Value("1"), Value(sendTime),
                                      Value(sender)});
            }
            return {};
        });
        return static_cast<bool>(status);
    }

    Value login() {
        Value info;
        bool done = false;
        HttpManager::shared()->postJson(
            AppConfig::securityServer() + "/login",
            Value::object(
                {{"account", kReceiver}, {"password", crypto::md5Hex(std::string(kReceiverPassword))}}),
            [&](const net::HttpResponse& response) {
                info = response.json["info"];
                done = true;
            });
        m_loop.runUntil([&] { return done; }, kWait);
        return info;
    }

    // The stand-in's lines and the client's are not wanted.
    core::Log::Scope m_quiet{[](std::string_view) {}};
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_standinDir;
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<standin::Service> m_service;
    std::int64_t m_receiverUid = 0;
    int m_round = 0;
    int m_expected = kMessages;
    std::vector<std::vector<Value>> m_rows;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<HomePageViewController> m_home;
    std::shared_ptr<ChatMainViewController> m_chat;
    std::shared_ptr<int> m_observer = std::make_shared<int>(0);
    int m_auth = 0;
    bool m_ready = false;
};

// Pulls of `count` new messages, each round seeded afresh outside the timed part.
void pulls(benchmark::State& state, int count, bool shortContent, bool chatTabShown = false) {
    auto& pull = Pull::shared();
    if (!pull.ready()) {
        state.SkipWithError("the stand-in or the client's connection did not start");
        return;
    }
    pull.showChatTab(chatTabShown);
    for (auto _ : state) {
        state.PauseTiming();
        if (!pull.reset(count, shortContent)) {
            state.SkipWithError("the tables could not be emptied");
            return;
        }
        state.ResumeTiming();
        if (!pull.pull()) {
            state.SkipWithError("the pull did not store and acknowledge every message");
            return;
        }
    }
    pull.showChatTab(false);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_UnreadPullOfTenThousand(benchmark::State& state) {
    pulls(state, kMessages, false);
}

void BM_UnreadPullOfTenThousandChatTabShown(benchmark::State& state) {
    pulls(state, kMessages, false, true);
}

// A backlog of full pages: every acknowledgement repeats every id of the pull so far, which the
// service takes whole, marking only what is new.
void BM_UnreadPullOfFullPages(benchmark::State& state) {
    pulls(state, static_cast<int>(state.range(0)), true);
}

void BM_RawInsertsOfTheSameRows(benchmark::State& state) {
    auto& pull = Pull::shared();
    if (!pull.ready()) {
        state.SkipWithError("the stand-in or the client's connection did not start");
        return;
    }
    const std::string path = pull.dataDir() + "/floor.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        auto opened = foundation::Database::open(path);
        if (!opened) {
            state.SkipWithError("no database");
            return;
        }
        auto db = std::move(opened).value();
        for (const char* ddl : UserDatabase::schema())
            (void)db->exec(ddl);
        state.ResumeTiming();
        auto msg =
            db->prepare("INSERT OR REPLACE INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,"
                        "isSuccess,sendTime,with) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        auto uid = db->prepare("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)");
        if (!msg || !uid || !db->exec("BEGIN")) {
            state.SkipWithError("the statements did not prepare");
            return;
        }
        for (const auto& row : pull.msgRows()) {
            msg->reset();
            msg->bindAll(row);
            msg->step();
            uid->reset();
            uid->bindAll({row[10], row[6]});
            uid->step();
        }
        if (!db->exec("COMMIT")) {
            state.SkipWithError("the transaction did not commit");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

} // namespace

int main(int argc, char** argv) {
    // On a memory-backed folder the disk's flush time does not hide what the pull costs.
    // TMPDIR set by the caller wins.
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 0);
    bench::Suite suite;
    const auto io = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    suite.add("BM_UnreadPullOfTenThousand", BM_UnreadPullOfTenThousand, io);
    suite.add("BM_RawInsertsOfTheSameRows", BM_RawInsertsOfTheSameRows, io);
    suite.add("BM_UnreadPullOfTenThousandChatTabShown", BM_UnreadPullOfTenThousandChatTabShown, io);
    suite.add("BM_UnreadPullOf5000FullPages", BM_UnreadPullOfFullPages,
              [io](benchmark::internal::Benchmark* b) { io(b->Arg(5000)); });
    suite.add("BM_UnreadPullOf50000FullPages", BM_UnreadPullOfFullPages,
              [io](benchmark::internal::Benchmark* b) { io(b->Arg(50000)); });
    suite.compare("unread pull of 10,000 / raw inserts of the same rows", "BM_UnreadPullOfTenThousand",
                  "BM_RawInsertsOfTheSameRows");
    suite.compare("unread pull of 10,000, chat tab shown / not shown",
                  "BM_UnreadPullOfTenThousandChatTabShown", "BM_UnreadPullOfTenThousand", 1.2,
                  bench::Suite::Measure::Wall);
    const int status = suite.run(argc, argv);
    Pull::release();
    return status;
}
