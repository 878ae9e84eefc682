// Unread pulls from the stand-in (in a child process, its data in memory, as socket_bench runs
// it), as the message home makes them over the authenticated long connection: 201 page by page,
// each message stored with its show time, counted and announced, every page acknowledged with
// 202. Beside them their floor, a bare client that speaks the same frames (444, then 201 and 202
// with the same ids, compact JSON, the same ciphers) over a plain socket and stores the same
// Msg, UID and UnreadMsg rows, one transaction a page, in SQLite alone; pulls of 1,000, 10,000
// and 50,000 on both sides (the 50,000 ones run by hand only: `--benchmark_filter=50000`). Also
// the pull of 10,000 with the chat tab on show (its conversation list follows every announced
// message), which should cost little more than without it; raw inserts of the same rows,
// prepared once, in one transaction (no network, no server: for information); and pulls of
// 5,000 short messages in full pages, each 202 listing every id of the pull so far. The run
// ends with the ratios.
#include "BareFrames.h"
#include "StandinProcess.h"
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
#include "platform/foundation/Base64.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "shell/AppDelegate.h"

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr int kMessages = 10000;
constexpr const char* kPassPhrase = "bench-unread-pass-phrase-0123456789-abcdefghijklmno";
const core::Duration kWait = core::seconds(120);
// The receiver of the client's pulls and the five friends who write to her.
constexpr const char* kReceiver = "13800000001";
constexpr const char* kReceiverPassword = "teach001";
// The bare client's receiver: another account, so that neither connection displaces the
// other's authentication.
constexpr const char* kBareReceiver = "13900000001";
constexpr const char* kBareReceiverPassword = "parent01";
const char* const kSenders[] = {"13900000011", "13900000012", "13900000013", "13900000014", "13900000015"};

// The stand-in's process, forked in main before any thread.
std::unique_ptr<bench::StandinProcess>& standinProcess() {
    static std::unique_ptr<bench::StandinProcess> process;
    return process;
}

// The stand-in's own database, opened beside it (SQLite in WAL takes a second process): the
// messages waiting for a receiver are seeded and counted here.
class StandinData {
public:
    explicit StandinData(const std::string& dataDir) {
        if (dataDir.empty()) return;
        if (auto opened = foundation::Database::open(dataDir + "/standin.db"))
            m_db = std::move(opened).value();
    }
    bool isOpen() const { return m_db != nullptr; }

    std::int64_t uidOf(const char* account) {
        auto rows = m_db->query("SELECT uid FROM users WHERE account=?", {Value(account)});
        return rows && !rows->empty() ? rows->front()["uid"].integerValue() : 0;
    }

    std::int64_t undelivered(std::int64_t receiver) {
        auto rows = m_db->query("SELECT COUNT(*) AS n FROM deliveries WHERE recipient=? AND delivered=0",
                                {Value(receiver)});
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }

    // What another benchmark left waiting is not this one's.
    bool clearQueue(std::int64_t receiver) {
        return static_cast<bool>(m_db->run(
            "UPDATE deliveries SET delivered=1 WHERE recipient=? AND delivered=0", {Value(receiver)}));
    }

    // `count` messages from the five friends, a few seconds apart, waiting for the receiver:
    // long ones (the service cuts their pages and sends the rest after each acknowledgement)
    // or short ones that fill whole pages. The client's rows of them go to `rows` if given.
    bool seed(std::int64_t receiver, int count, bool shortContent, std::vector<std::vector<Value>>* rows) {
        ++m_round;
        std::vector<std::int64_t> senders;
        for (const char* account : kSenders)
            senders.push_back(uidOf(account));
        auto message =
            m_db->prepare("INSERT INTO messages (sender,destId,destType,msgType,content,hash,sendTime) "
                          "VALUES (?,?,0,0,?,?,?)");
        auto delivery =
            m_db->prepare("INSERT INTO deliveries (messageId,recipient,delivered,destType) VALUES (?,?,0,0)");
        if (!message || !delivery || !m_db->exec("BEGIN IMMEDIATE")) return false;
        for (int i = 0; i < count; ++i) {
            const std::int64_t sender = senders[static_cast<std::size_t>(i) % senders.size()];
            // Some close together (no shown time), some further apart.
            const int seconds = i * 37;
            const std::string sendTime =
                foundation::format("2016-05-%02d %02d:%02d:%02d", 1 + seconds / 86400, seconds / 3600 % 24,
                                   seconds / 60 % 60, seconds % 60);
            const std::string content =
                shortContent ? "收到" + std::to_string(i % 90)
                             : "明天的数学作业是第 " + std::to_string(i % 90 + 1) + " 页，请家长签字。";
            message->reset();
            message->bindAll({Value(sender), Value(receiver), Value(content),
                              Value(crypto::md5Hex(foundation::format("bench-%d-%d-%lld", m_round, i,
                                                                      static_cast<long long>(receiver)))),
                              Value(sendTime)});
            message->step();
            const std::int64_t id = m_db->lastInsertRowId();
            delivery->reset();
            delivery->bindAll({Value(id), Value(receiver)});
            delivery->step();
            if (!message->status() || !delivery->status()) {
                (void)m_db->exec("ROLLBACK");
                return false;
            }
            if (rows)
                rows->push_back({Value(id), Value(sender), Value("家长"), Value(content), Value(0),
                                 Value(receiver), Value(0), Value(""), Value("1"), Value(sendTime),
                                 Value(sender)});
        }
        return static_cast<bool>(m_db->exec("COMMIT"));
    }

private:
    std::shared_ptr<foundation::Database> m_db;
    int m_round = 0;
};

Value login(core::RunLoop& loop, const char* account, const char* password) {
    Value info;
    bool done = false;
    HttpManager::shared()->postJson(
        AppConfig::securityServer() + "/login",
        Value::object({{"account", account}, {"password", crypto::md5Hex(std::string(password))}}),
        [&](const net::HttpResponse& response) {
            info = response.json["info"];
            done = true;
        });
    loop.runUntil([&] { return done; }, kWait);
    return info;
}

// The floor: a client of the same frames with nothing of the app's. Blocking reads on a
// plain socket, nlohmann's compact JSON, the ciphers and Base64 of the frame, raw SQLite in
// the app's durability (WAL, synchronous=NORMAL) on the app's schema. It does what the message
// home does with each page: stores its rows (with their show times) and counts in one
// transaction, acknowledges every id of the pull so far, and asks for the next page after a
// full one, for the group pass after the friends' pass, and stops after the group pass; a page
// the service sends unasked after a cut one is taken the same way.
class BarePull {
public:
    BarePull(const foundation::Config& config, const std::string& ssid, std::int64_t uid,
             const std::string& password, const std::string& dbPath)
        : m_ssid(ssid), m_uid(uid), m_frameKey(bench::CipherKey::frame(kPassPhrase)),
          m_passwordKey(bench::CipherKey::password(password)) {
        if (sqlite3_open(dbPath.c_str(), &m_db) != SQLITE_OK) return;
        if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL")) return;
        for (const char* ddl : UserDatabase::schema())
            if (!exec(ddl)) return;
        if (!prepare(m_insertMsg,
                     "INSERT OR REPLACE INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,"
                     "isSuccess,sendTime,with) VALUES (?,?,?,?,?,?,?,?,?,?,?)") ||
            !prepare(m_insertUid, "INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)") ||
            !prepare(m_insertCount, "INSERT OR REPLACE INTO UnreadMsg (uid,account) VALUES (?,?)"))
            return;
        asio::error_code ec;
        m_socket.connect(
            {asio::ip::make_address(config.socketHost), static_cast<unsigned short>(config.socketPort)}, ec);
        if (!ec) m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
        if (ec) return;
        if (!write(bench::authenticationFrame(m_ssid, m_frameKey))) return;
        const auto answer = readEnvelope();
        m_ready = answer && answer->value("code", 0) == 444 && answer->value("err", 0) == -1;
    }

    ~BarePull() {
        for (auto* s : {m_insertMsg, m_insertUid, m_insertCount})
            sqlite3_finalize(s);
        if (m_db) sqlite3_close(m_db);
    }

    bool ready() const { return m_ready; }

    // Empties its tables, as the client's are emptied between rounds.
    bool reset() { return exec("DELETE FROM Msg; DELETE FROM UID; DELETE FROM UnreadMsg"); }

    // One pull until `expected` messages are stored, the group pass has ended and every
    // acknowledgement is answered.
    bool pull(int expected) {
        m_ids.clear();
        m_counts.clear();
        m_latest.clear();
        int stored = 0, pendingAcks = 0;
        bool passesEnded = false;
        if (!ask(0)) return false;
        while (!(passesEnded && pendingAcks == 0 && stored >= expected)) {
            const auto envelope = readEnvelope();
            if (!envelope || envelope->value("err", 0) != -1) return false;
            const int code = envelope->value("code", 0);
            if (code == 202) {
                --pendingAcks;
                continue;
            }
            if (code != 201) return false;
            const auto page = bench::decipherJson(envelope->value("data", std::string()), m_passwordKey);
            if (!page) return false;
            const int destType = page->value("destType", 0);
            const auto& list = (*page)["list"];
            const auto added = store(list, destType);
            if (added < 0) return false;
            stored += added;
            for (const auto& item : list)
                m_ids.push_back(item["msgId"].get<std::int64_t>());
            if (!m_ids.empty()) {
                if (!send(202, {{"list", m_ids}, {"destType", destType}})) return false;
                ++pendingAcks;
            }
            passesEnded = false;
            if (list.size() >= 100) {
                if (!ask(destType)) return false;
            } else if (destType == 0) {
                if (!ask(1)) return false;
            } else {
                m_ids.clear();
                passesEnded = true;
            }
        }
        return true;
    }

private:
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool prepare(sqlite3_stmt*& statement, const char* sql) {
        return sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK;
    }
    static bool done(sqlite3_stmt* statement) {
        const bool ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        return ok;
    }

    bool ask(int destType) {
        return send(201, {{"msgId", m_ids.empty() ? 0 : m_ids.back()}, {"destType", destType}});
    }

    // A page's rows in one transaction; how many it stored, -1 on a failure.
    int store(const nlohmann::json& list, int destType) {
        if (!exec("BEGIN")) return -1;
        int added = 0;
        for (const auto& item : list) {
            const std::int64_t from = item["uid"].get<std::int64_t>();
            const std::int64_t to = item["destId"].get<std::int64_t>();
            const std::int64_t with = to == m_uid ? from : to;
            const std::string sendTime = item["sendTime"].get<std::string>();
            const std::string content = item["content"].get<std::string>();
            const std::string xm = item.value("xm", std::string());
            const std::string showTime = showTimeFor(sendTime, destType, with);
            sqlite3_stmt* m = m_insertMsg;
            sqlite3_bind_int64(m, 1, item["msgId"].get<std::int64_t>());
            sqlite3_bind_int64(m, 2, from);
            sqlite3_bind_text(m, 3, xm.data(), static_cast<int>(xm.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m, 4, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m, 5, item.value("msgType", 0));
            sqlite3_bind_int64(m, 6, to);
            sqlite3_bind_int(m, 7, destType);
            sqlite3_bind_text(m, 8, showTime.data(), static_cast<int>(showTime.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m, 9, "1", 1, SQLITE_STATIC);
            sqlite3_bind_text(m, 10, sendTime.data(), static_cast<int>(sendTime.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m, 11, with);
            sqlite3_bind_int64(m_insertUid, 1, with);
            sqlite3_bind_int(m_insertUid, 2, destType);
            if (!done(m) || !done(m_insertUid)) break;
            if (from != m_uid) ++m_counts[destType == 0 ? from : to];
            ++added;
        }
        for (const auto& [conversation, count] : m_counts) {
            sqlite3_bind_int64(m_insertCount, 1, conversation);
            sqlite3_bind_int64(m_insertCount, 2, count);
            if (!done(m_insertCount)) added = -1;
        }
        if (added != static_cast<int>(list.size()) || !exec("COMMIT")) {
            exec("ROLLBACK");
            return -1;
        }
        return added;
    }

    // "MM-dd HH:mm" of the send time when it is more than five minutes after the
    // conversation's latest one (or the first), as the app shows it; local time in and out.
    std::string showTimeFor(const std::string& sendTime, int destType, std::int64_t conversation) {
        if (sendTime.size() != 19) return "";
        const auto number = [&](std::size_t at, std::size_t n) { return std::stoi(sendTime.substr(at, n)); };
        const std::int64_t seconds = daysFromCivil(number(0, 4), number(5, 2), number(8, 2)) * 86400 +
                                     number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
        auto [it, first] = m_latest.try_emplace({destType, conversation}, seconds);
        const bool shown = first || seconds - it->second > 300;
        it->second = std::max(it->second, seconds);
        return shown ? sendTime.substr(5, 11) : "";
    }

    static std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
        y -= m <= 2;
        const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
        const auto yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    }

    bool send(int code, const nlohmann::json& payload) {
        return write(bench::requestFrame(code, m_ssid, payload, m_frameKey, m_passwordKey));
    }

    bool write(const std::string& frame) {
        asio::error_code ec;
        asio::write(m_socket, asio::buffer(frame), ec);
        return !ec;
    }

    // The next answer (Base64 text up to a 0 byte), deciphered and parsed; nothing when none
    // comes within the wait.
    std::optional<nlohmann::json> readEnvelope() {
        for (;;) {
            if (const auto end = m_buffer.find('\0', m_scanned); end != std::string::npos) {
                const std::string frame = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_scanned = 0;
                if (frame.empty()) continue;
                return bench::decipherJson(frame, m_frameKey);
            }
            m_scanned = m_buffer.size();
            pollfd p{m_socket.native_handle(), POLLIN, 0};
            if (::poll(&p, 1, 120000) <= 0) return std::nullopt;
            char chunk[64 * 1024];
            asio::error_code ec;
            const std::size_t n = m_socket.read_some(asio::buffer(chunk), ec);
            if (ec) return std::nullopt;
            m_buffer.append(chunk, n);
        }
    }

    std::string m_ssid;
    std::int64_t m_uid = 0;
    bench::CipherKey m_frameKey, m_passwordKey;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insertMsg = nullptr;
    sqlite3_stmt* m_insertUid = nullptr;
    sqlite3_stmt* m_insertCount = nullptr;
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket{m_io};
    std::string m_buffer;
    std::size_t m_scanned = 0;
    std::vector<std::int64_t> m_ids;
    std::map<std::int64_t, std::int64_t> m_counts;
    std::map<std::pair<int, std::int64_t>, std::int64_t> m_latest;
    bool m_ready = false;
};

// The stand-in with messages waiting, the receiver's client (her session, database,
// authenticated long connection and the message home's model) and the bare client of the other
// receiver. Made once.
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

    // `count` new messages waiting for the client's receiver (long ones, or short ones that
    // fill whole pages); none stored on the client. New ones each round rather than the same
    // ones undelivered again: an acknowledgement of the last round still on its way would
    // otherwise mark them delivered before they were sent.
    bool reset(int count, bool shortContent = false) {
        auto user = Util::getCurrentUserInfo();
        for (const char* sql : {"DELETE FROM Msg", "DELETE FROM UID", "DELETE FROM UnreadMsg"})
            if (!user->db->run(sql)) return false;
        user->unread().uRdCnt = Value(foundation::Dictionary{});
        user->unread().unreadCount = 0;
        user->unread().lastMsgID.clear();
        m_expected = count;
        return m_standin.clearQueue(m_receiverUid) &&
               m_standin.seed(m_receiverUid, count, shortContent, m_rows.empty() ? &m_rows : nullptr);
    }

    // The same for the bare client's receiver.
    bool resetBare(int count) {
        return m_bare && m_bare->reset() && m_standin.clearQueue(m_bareUid) &&
               m_standin.seed(m_bareUid, count, false, nullptr);
    }
    bool pullBare(int count) { return m_bare->pull(count) && m_standin.undelivered(m_bareUid) == 0; }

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
    // Each stored message is announced once: the announcements say when all are in, and the
    // tables are counted once at the end (counting them at every end of a pass cost the client's
    // side a scan of Msg per cut page).
    bool pull() {
        auto& model = *m_home->model();
        const std::int64_t announced = m_announced;
        model.reloadUnreadMsg();
        return m_loop.runUntil(
                   [&] {
                       return model.destTypeFlag() == 1 && model.unreadMsgArray().empty() &&
                              m_announced - announced >= m_expected &&
                              m_standin.undelivered(m_receiverUid) == 0;
                   },
                   kWait) &&
               storedCount() == m_expected &&
               Util::getCurrentUserInfo()->unread().unreadCount == static_cast<std::uint64_t>(m_expected);
    }

    std::int64_t storedCount() {
        auto rows = Util::getCurrentUserInfo()->db->query("SELECT COUNT(*) AS n FROM Msg");
        return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
    }

    ~Pull() {
        m_bare.reset();
        m_chat.reset();
        m_home.reset();
        m_appDelegate.reset();
        // Its socket and HTTP client live on this loop: they go before it does.
        m_env.reset();
    }

private:
    static std::unique_ptr<Pull>& instance() {
        static std::unique_ptr<Pull> pull;
        return pull;
    }

    Pull() {
        auto& process = *standinProcess();
        auto config = process.config();
        if (!config || !m_standin.isOpen()) return;
        m_receiverUid = m_standin.uidOf(kReceiver);
        m_bareUid = m_standin.uidOf(kBareReceiver);

        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = *config;
        m_env = std::make_unique<AppEnvironment>(std::move(options));

        auto user = Util::getCurrentUserInfo();
        const Value session = login(m_loop, kReceiver, kReceiverPassword);
        if (session["ssid"].stringValue().empty()) return;
        user->setSsid(session["ssid"].stringValue());
        user->identity().uid = session["uid"].stringValue();
        user->identity().account = kReceiver;
        user->setPassword(crypto::md5Hex(std::string(kReceiverPassword)));
        user->connection().networkStatus = 2;
        UserDatabase database(user);
        if (!database.dataBase()) return;
        database.createDBTable();
        user->settingDic = UserDatabase::defaultSettings();

        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "444Authentication", [this](const foundation::Notification&) { ++m_auth; });
        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "receivedAMsg", [this](const foundation::Notification&) { ++m_announced; });
        m_appDelegate = std::make_shared<AppDelegate>();
        m_appDelegate->startLongConnectionServices();
        m_appDelegate->reconnectSocketService();
        if (!m_loop.runUntil([&] { return m_auth > 0; }, kWait) || user->connection().err.intValue() != -1)
            return;

        m_home = std::make_shared<HomePageViewController>();
        m_home->model()->attach(m_home, static_cast<const void*>(m_home.get()));

        const Value bare = login(m_loop, kBareReceiver, kBareReceiverPassword);
        if (bare["ssid"].stringValue().empty()) return;
        m_bare = std::make_unique<BarePull>(*config, bare["ssid"].stringValue(), m_bareUid,
                                            kBareReceiverPassword, m_clientDir.file("bare.sqlite"));
        m_ready = m_bare->ready();
    }

    // The stand-in's lines and the client's are not wanted.
    core::Log::Scope m_quiet{core::Log::discard()};
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_clientDir;
    StandinData m_standin{standinProcess()->dataDir()};
    std::int64_t m_receiverUid = 0;
    std::int64_t m_bareUid = 0;
    int m_expected = kMessages;
    std::vector<std::vector<Value>> m_rows;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<HomePageViewController> m_home;
    std::shared_ptr<ChatMainViewController> m_chat;
    std::unique_ptr<BarePull> m_bare;
    std::shared_ptr<int> m_observer = std::make_shared<int>(0);
    int m_auth = 0;
    std::int64_t m_announced = 0;
    bool m_ready = false;
};

// The stand-in's CPU time over the timed part of each iteration, as a counter per iteration:
// what the service spends on a pull grows with it as the client's does.
class StandinCpu {
public:
    void start() { m_from = standinProcess()->cpuSeconds(); }
    void stop() { m_total += standinProcess()->cpuSeconds() - m_from; }
    void report(benchmark::State& state) const {
        state.counters["standin_cpu"] = benchmark::Counter(m_total, benchmark::Counter::kAvgIterations);
    }

private:
    double m_from = 0, m_total = 0;
};

// Pulls of `count` new messages, each round seeded afresh outside the timed part.
void pulls(benchmark::State& state, int count, bool shortContent, bool chatTabShown = false) {
    auto& pull = Pull::shared();
    if (!pull.ready()) {
        state.SkipWithError("the stand-in or a client's connection did not start");
        return;
    }
    pull.showChatTab(chatTabShown);
    StandinCpu standin;
    for (auto _ : state) {
        state.PauseTiming();
        if (!pull.reset(count, shortContent)) {
            state.SkipWithError("the tables could not be emptied or seeded");
            return;
        }
        standin.start();
        state.ResumeTiming();
        if (!pull.pull()) {
            state.SkipWithError("the pull did not store and acknowledge every message");
            return;
        }
        standin.stop();
    }
    pull.showChatTab(false);
    standin.report(state);
    state.SetItemsProcessed(state.iterations() * count);
}

void barePulls(benchmark::State& state, int count) {
    auto& pull = Pull::shared();
    if (!pull.ready()) {
        state.SkipWithError("the stand-in or a client's connection did not start");
        return;
    }
    StandinCpu standin;
    for (auto _ : state) {
        state.PauseTiming();
        if (!pull.resetBare(count)) {
            state.SkipWithError("the tables could not be emptied or seeded");
            return;
        }
        standin.start();
        state.ResumeTiming();
        if (!pull.pullBare(count)) {
            state.SkipWithError("the bare pull did not store and acknowledge every message");
            return;
        }
        standin.stop();
    }
    standin.report(state);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_UnreadPull(benchmark::State& state) {
    pulls(state, static_cast<int>(state.range(0)), false);
}

void BM_BarePull(benchmark::State& state) {
    barePulls(state, static_cast<int>(state.range(0)));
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
        state.SkipWithError("the stand-in or a client's connection did not start");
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
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pull.msgRows().size()));
}

} // namespace

int main(int argc, char** argv) {
    // Before the first thread: the stand-in's process is forked. Its data in memory, so that
    // the disk's flush time does not hide what the pull costs; the client's too (TMPDIR set by
    // the caller wins).
    standinProcess() = std::make_unique<bench::StandinProcess>("/dev/shm", kPassPhrase);
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 0);
    bench::Suite suite;
    const auto io = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    const auto sized = [io](int count) {
        return [io, count](benchmark::internal::Benchmark* b) { io(b->Arg(count)); };
    };
    for (const int count : {1000, kMessages, 50000}) {
        const std::string n = std::to_string(count);
        suite.add("BM_UnreadPullOf" + n, BM_UnreadPull, sized(count));
        suite.add("BM_BarePullOf" + n, BM_BarePull, sized(count));
    }
    suite.add("BM_UnreadPullOf10000ChatTabShown", BM_UnreadPullOfTenThousandChatTabShown, io);
    suite.add("BM_RawInsertsOfTheSameRows", BM_RawInsertsOfTheSameRows, io);
    suite.add("BM_UnreadPullOf5000FullPages", BM_UnreadPullOfFullPages, sized(5000));
    for (const int count : {1000, kMessages, 50000}) {
        const std::string n = std::to_string(count);
        suite.compare("unread pull of " + n + " / bare client of the same frames", "BM_UnreadPullOf" + n,
                      "BM_BarePullOf" + n, 3.0);
    }
    std::vector<std::pair<std::string, double>> app, bare;
    for (const int count : {1000, kMessages, 50000}) {
        app.emplace_back("BM_UnreadPullOf" + std::to_string(count), count);
        bare.emplace_back("BM_BarePullOf" + std::to_string(count), count);
    }
    // CPU is the client's; standin_cpu the service's for the same pulls.
    suite.growth("the unread pull with the messages", app, {"standin_cpu"});
    suite.growth("the bare client's pull with the messages", bare, {"standin_cpu"});
    suite.compare("unread pull of 10000, chat tab shown / not shown", "BM_UnreadPullOf10000ChatTabShown",
                  "BM_UnreadPullOf10000", 1.2, bench::Suite::Measure::Wall);
    suite.compare("unread pull of 10000 / raw inserts of the same rows (information)", "BM_UnreadPullOf10000",
                  "BM_RawInsertsOfTheSameRows");
    const int status = suite.run(argc, argv);
    Pull::release();
    standinProcess().reset();
    return status;
}
