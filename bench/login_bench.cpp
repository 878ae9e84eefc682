// A log-in to the five tabs against the stand-in, as a person does it on the log-in screen
// (typing, the tap, the 0.5 s wait on the manual clock, "/login", the user's database and
// files, "/GetUserByUid", the device upload, the main tab bar, the authenticated long
// connection), beside its floor: the same three exchanges made raw ("/login",
// "/GetUserByUid" over an HTTPS client of the same kind, the 444 authentication over a bare
// socket) plus the writes a log-in keeps: the user's row in a transaction of a SQLite
// database in the app's durability (WAL, synchronous=NORMAL) and the account map written
// atomically and flushed. The stand-in runs in a child process with its data in memory: the CPU column is
// the client's, every thread (the HTTP worker, the password hash). The log-ins are the same
// account's again and again, as when a user logs out and in: the offline check's hash of the
// password is made for the first only.
#include "StandinProcess.h"
#include "Suite.h"
#include "common/environment/AppEnvironment.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/net/AsioSocketClient.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/AppDelegate.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr const char* kPassPhrase = "bench-login-pass-phrase-0123456789-abcdefghijklmnopq";
constexpr const char* kAccount = "202301010001";
constexpr const char* kPassword = "stu0101";
const core::Duration kWait = core::seconds(30);

// The stand-in and the client's application delegate, made once for the whole run.
class Bench {
public:
    static Bench& shared() {
        if (!instance()) instance().reset(new Bench);
        return *instance();
    }
    // Before main returns, so that the environment ends while the platform's statics live.
    static void release() { instance().reset(); }

    bool ready() const { return m_ready; }
    core::RunLoop& loop() { return m_loop; }
    net::HttpClient& rawHttp() { return *m_rawHttp; }

    // Made in main before the first thread: the stand-in's process is forked.
    static void startStandin() { standin(); }

    // A fresh log-in screen at the root of a window, as at start-up or after a log-out.
    void showLoginScreen() {
        m_window = std::make_shared<ui::Window>();
        m_login = std::make_shared<LoginViewController>();
        m_nav = std::make_shared<mainNavViewController>(m_login);
        m_window->setRootViewController(m_nav);
        m_window->makeKeyAndVisible();
        m_driver = std::make_unique<ui::test::Driver>(m_window);
        m_driver->settle();
    }

    // Types, taps and waits for the five tabs and the authenticated connection.
    bool logIn() {
        const std::size_t authenticated = m_authenticated;
        m_driver->tap(std::static_pointer_cast<ui::View>(m_login->account()));
        m_driver->type(kAccount);
        m_driver->tap(std::static_pointer_cast<ui::View>(m_login->password()));
        m_driver->type(kPassword);
        m_driver->dismissKeyboard();
        if (!m_driver->tap(std::static_pointer_cast<ui::View>(m_login->loginBtn()))) return false;
        m_driver->advance(LoginViewController::kPerformLoginDelay);
        const bool in = m_loop.runUntil(
            [&] {
                return std::dynamic_pointer_cast<MainTabBarViewController>(m_nav->topViewController()) &&
                       m_authenticated > authenticated;
            },
            kWait);
        m_driver->advance(0.4);
        return in && std::dynamic_pointer_cast<MainTabBarViewController>(m_nav->topViewController()) &&
               m_nav->topViewController()->childViewControllers().size() == 5;
    }

    // Out again, the "/logout" answered, the toast gone, the window closed.
    void logOut() {
        Util::getCurrentUserInfo()->connection().isLogining = false;
        foundation::NotificationCenter::defaultCenter().post("LogOut");
        m_loop.runUntil([] { return HttpManager::shared()->activeTransfers() == 0; }, kWait);
        m_driver->advance(2.5);
        m_driver.reset();
        m_window->setRootViewController(nullptr);
        m_window.reset();
        m_nav.reset();
        m_login.reset();
    }

    ~Bench() {
        if (m_window) m_window->setRootViewController(nullptr);
        m_driver.reset();
        m_window.reset();
        m_nav.reset();
        m_login.reset();
        m_appDelegate.reset();
        m_rawHttp.reset();
        m_env.reset();
    }

private:
    static std::unique_ptr<Bench>& instance() {
        static std::unique_ptr<Bench> bench;
        return bench;
    }
    static bench::StandinProcess& standin() {
        static bench::StandinProcess process("/dev/shm", kPassPhrase);
        return process;
    }

    bench::StandinProcess& m_standin = standin();

    Bench() {
        auto config = m_standin.config();
        if (!config) return;
        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = std::move(config).value();
        options.fontMetrics = graphics::FontMetrics::fixed();
        m_env = std::make_unique<AppEnvironment>(std::move(options));
        m_rawHttp = std::make_unique<net::HttpClient>(m_loop);
        m_rawHttp->configure(AppConfig::current());

        auto user = Util::getCurrentUserInfo();
        user->connection().networkStatus = 2;
        user->paths().AccountUidInfoDicPath =
            foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
        user->contacts().AccountUidInfoDic = Value(foundation::Dictionary{});
        m_appDelegate = std::make_shared<AppDelegate>();
        m_appDelegate->startLongConnectionServices();
        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "reloadUnreadMsg", [this](const foundation::Notification&) { ++m_authenticated; });
        m_ready = true;
    }

    // The client's lines are not wanted.
    core::Log::Scope m_quiet{core::Log::discard()};
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<AppEnvironment> m_env;
    // The floor's own client, kept for the run as the app keeps its own.
    std::unique_ptr<net::HttpClient> m_rawHttp;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<int> m_observer = std::make_shared<int>(0);
    std::size_t m_authenticated = 0;
    bool m_ready = false;

    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<mainNavViewController> m_nav;
    std::shared_ptr<LoginViewController> m_login;
    std::unique_ptr<ui::test::Driver> m_driver;
};

// Collects inbound bytes until the first 0x00 (the end of the answer's frame).
class FrameReader : public net::SocketClientDelegate {
public:
    void didReadData(net::SocketClient& socket, const foundation::Data& data, long tag) override {
        for (auto b : data)
            if (b == 0x00) ended = true;
        if (!ended) socket.readData(net::SocketClient::kNoTimeout, tag);
    }
    bool ended = false;
};

// The envelope's frame as the far side's view of the format makes it: marker, Base64 of the
// frame-key cipher text, 0x00.
foundation::Data authenticationFrame(const std::string& ssid) {
    const std::string json = "{\n  \"code\" : 444,\n  \"ssid\" : \"" + ssid +
                             "\",\n  \"data\" : {\n    \"system\" : {\n      \"type\" : \"iphone\",\n"
                             "      \"version\" : 3\n    }\n  }\n}";
    const std::string key = crypto::md5Hex(std::string(kPassPhrase));
    auto cipher =
        crypto::AES128CBCOperation(crypto::Operation::Encrypt, foundation::Data(json.begin(), json.end()),
                                   key.substr(0, 16), key.substr(16, 16));
    const std::string text = foundation::base64::encode(cipher.value_or(foundation::Data{}));
    foundation::Data frame(text.size() + 2);
    frame.front() = 0xFF;
    std::copy(text.begin(), text.end(), frame.begin() + 1);
    frame.back() = 0x00;
    return frame;
}

Value postAndWait(core::RunLoop& loop, net::HttpClient& client, const std::string& url, const Value& body) {
    Value answer;
    bool done = false;
    client.postJson(url, body, [&](const net::HttpResponse& r) {
        answer = r.json;
        done = true;
    });
    loop.runUntil([&] { return done; }, kWait);
    return answer;
}

void logInToTheFiveTabs(benchmark::State& state) {
    auto& bench = Bench::shared();
    if (!bench.ready()) return state.SkipWithError("the stand-in did not start");
    for (auto _ : state) {
        state.PauseTiming();
        bench.showLoginScreen();
        state.ResumeTiming();
        if (!bench.logIn())
            return state.SkipWithError("the five tabs or the authenticated connection did not come");
        state.PauseTiming();
        bench.logOut();
        state.ResumeTiming();
    }
}

// The floor's own writes: the user's row committed, the account map flushed.
bool rawLoginWrites(const std::string& dir, const Value& record, const Value& login) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/user.db").c_str(), &db) != SQLITE_OK) return false;
    bool ok = sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE IF NOT EXISTS UserInfo (uid INTEGER PRIMARY KEY, record TEXT);"
                           "BEGIN",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* row = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO UserInfo VALUES (?, ?)", -1, &row, nullptr) ==
                   SQLITE_OK;
    if (ok) {
        const std::string text = record.describe();
        sqlite3_bind_int64(row, 1, login["info"]["uid"].integerValue());
        sqlite3_bind_text(row, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(row) == SQLITE_DONE;
    }
    sqlite3_finalize(row);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const std::string map = "<plist><dict><key>" + std::string(kAccount) + "</key><string>" +
                            login["info"]["uid"].describe() + "</string></dict></plist>";
    return ok && foundation::FileManager::writeFileAtomically(dir + "/AccountUidInfo.plist", map);
}

void rawLoginUserRecordAndAuthentication(benchmark::State& state) {
    auto& bench = Bench::shared();
    if (!bench.ready()) return state.SkipWithError("the stand-in did not start");
    foundation::TemporaryDirectory files;
    auto& loop = bench.loop();
    auto& http = bench.rawHttp();
    const std::string base = AppConfig::securityServer();
    const Value credentials =
        Value::object({{"account", kAccount}, {"password", crypto::md5Hex(std::string(kPassword))}});
    for (auto _ : state) {
        const Value login = postAndWait(loop, http, base + "/login", credentials);
        const std::string ssid = login["info"]["ssid"].stringValue();
        const Value record = postAndWait(
            loop, http, base + "/GetUserByUid",
            Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", login["info"]["uid"]}})}}));
        if (ssid.empty() || record["err"].intValue() != 0)
            return state.SkipWithError("the raw log-in was refused");
        if (!rawLoginWrites(files.path(), record, login)) return state.SkipWithError("the writes failed");
        auto socket = std::make_shared<net::AsioSocketClient>(loop);
        auto reader = std::make_shared<FrameReader>();
        socket->setDelegate(reader);
        if (!socket->connectToHost(AppConfig::current().socketHost, AppConfig::current().socketPort,
                                   core::seconds(2)))
            return state.SkipWithError("no connection");
        socket->writeData(authenticationFrame(ssid), net::SocketClient::kNoTimeout, 444);
        socket->readData(net::SocketClient::kNoTimeout, 444);
        if (!loop.runUntil([&] { return reader->ended; }, kWait))
            return state.SkipWithError("no authentication answer");
        socket->disconnect();
    }
}

} // namespace

int main(int argc, char** argv) {
    Bench::startStandin();
    const auto io = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    bench::Suite suite;
    suite.add("BM_LogInToTheFiveTabs", logInToTheFiveTabs, io);
    suite.add("BM_RawLoginUserRecordAndAuthentication", rawLoginUserRecordAndAuthentication, io);
    suite.compare("log-in to the five tabs / raw requests and writes", "BM_LogInToTheFiveTabs",
                  "BM_RawLoginUserRecordAndAuthentication", 1.5);
    const int status = suite.run(argc, argv);
    Bench::release();
    return status;
}
