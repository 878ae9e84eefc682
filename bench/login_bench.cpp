// A log-in to the message home against the stand-in, as a person does it on the log-in screen
// (typing, the tap, the 0.5 s wait on the manual clock), until all its work is done: "/login",
// the user's database opened with its schema and counters, "/GetUserByUid" and the user's row,
// "/pushVersion", the authenticated long connection, the main tab bar with its five tabs (the
// user's files read, the last log-in record written), the guide list ("/getResources", its rows
// stored), the banner ("/getAdvertisementPic"), the notices ("/v4/all", their rows committed) and
// the unread pull (201, the friends' pass and the groups'). Beside it its floor: the same work
// done bare, the same exchanges over an HTTP client of the same kind and a socket client of the
// same kind, the same frames, the same rows in raw SQLite in the app's durability, the same
// durable writes, nothing the app does not. For information, the floor of before: "/login",
// "/GetUserByUid" and the authentication, a row and a file.
//
// The stand-in runs in a child process with its data in memory: the CPU column is the client's,
// every thread (the HTTP worker, the password hash). The log-ins are the same account's again
// and again, as when a user logs out and in; one log-in before the rounds brings both sides to
// that state (the waiting messages pulled, the guide pages and pictures fetched, the offline
// check's hash of the password made).
#include "BareFrames.h"
#include "StandinProcess.h"
#include "Suite.h"
#include "common/environment/AppEnvironment.h"
#include "common/requests/HttpManager.h"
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
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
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
#include "shell/HtmlDatabase.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "shell/pushVersion.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <memory>
#include <plist/plist.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr const char* kPassPhrase = "bench-login-pass-phrase-0123456789-abcdefghijklmnopq";
constexpr const char* kAccount = "202301010001";
constexpr const char* kPassword = "stu0101";
const core::Duration kWait = core::seconds(60);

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
    const std::string& clientDir() const { return m_clientDir.path(); }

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
        // A guide page over the screen is waited out, as a person waits or skips it.
        for (int second = 0; second < 60 && !m_login->isHtmlEnd(); ++second) {
            m_loop.runUntil([&] { return m_login->isHtmlEnd(); }, core::seconds(1));
            m_driver->advance(1.0);
        }
    }

    // Types, taps and waits until the log-in's work is done: the five tabs, the authenticated
    // connection, the message home's unread pull ended and every request answered.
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
                const auto home = shownHome();
                return home && m_authenticated > authenticated && home->model()->destTypeFlag() == 1 &&
                       home->model()->pagesThisPull() == 0 && HttpManager::shared()->activeTransfers() == 0;
            },
            kWait);
        m_driver->advance(0.4);
        return in && m_nav->topViewController()->childViewControllers().size() == 5;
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
        // As the launch does: the guide list's answer stores its rows there.
        m_appDelegate->openGuidePageDatabase();
        foundation::NotificationCenter::defaultCenter().addObserver(
            m_observer, "reloadUnreadMsg", [this](const foundation::Notification&) { ++m_authenticated; });
        // One log-in and out before the rounds.
        showLoginScreen();
        if (!logIn()) return;
        logOut();
        m_ready = true;
    }

    std::shared_ptr<HomePageViewController> shownHome() const {
        auto tabBar = std::dynamic_pointer_cast<MainTabBarViewController>(m_nav->topViewController());
        if (!tabBar || !tabBar->mainNav(1) || tabBar->mainNav(1)->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<HomePageViewController>(
            tabBar->mainNav(1)->viewControllers().front());
    }

    // The client's lines are not wanted.
    core::Log::Scope m_quiet{core::Log::discard()};
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<AppEnvironment> m_env;
    // The floors' own client, kept for the run as the app keeps its own.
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

void logInToTheFiveTabs(benchmark::State& state) {
    auto& bench = Bench::shared();
    if (!bench.ready()) return state.SkipWithError("the stand-in did not start or the first log-in failed");
    for (auto _ : state) {
        state.PauseTiming();
        bench.showLoginScreen();
        state.ResumeTiming();
        if (!bench.logIn()) return state.SkipWithError("the log-in's work did not end");
        state.PauseTiming();
        bench.logOut();
        state.ResumeTiming();
    }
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

// --- The floor

// A statement's value as the app binds it: nothing and null as NULL, numbers, texts, data.
void bindValue(sqlite3_stmt* statement, int index, const Value& v) {
    switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
        sqlite3_bind_int64(statement, index, v.integerValue());
        break;
    case Value::Type::Real:
        sqlite3_bind_double(statement, index, v.doubleValue());
        break;
    case Value::Type::Text:
        sqlite3_bind_text(statement, index, v.text().data(), static_cast<int>(v.text().size()),
                          SQLITE_TRANSIENT);
        break;
    case Value::Type::Data:
        sqlite3_bind_blob(statement, index, v.data().data(), static_cast<int>(v.data().size()),
                          SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(statement, index);
    }
}

// A notice row's columns, in the order of its insert.
constexpr const char* kNoticeColumns[] = {"msgid",         "category",   "icon",    "deleteAfterOpen",
                                          "operationType", "time",       "title",   "subTitle",
                                          "msg",           "relateType", "relateId"};

// A field of a notice as its record takes it: JSON null becomes "", a missing key nothing.
Value noticeField(const Value& notice, const char* key) {
    const Value& v = notice[key];
    return v.isNull() ? Value("") : v;
}

// One statement with values, stepped to its end; the texts of every column of every row it
// gives go to `row` (the bare reading of a row: each column once, as text).
bool step(sqlite3* db, const char* sql, const std::vector<Value>& values = {},
          const std::function<void(sqlite3_stmt*)>& row = {}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        bindValue(statement, static_cast<int>(i + 1), values[i]);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (row) row(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

// A property-list file read and parsed by libplist.
bool readPlist(const std::string& path) {
    auto bytes = foundation::FileManager::readFile(path);
    if (!bytes) return false;
    plist_t plist = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes->data()), static_cast<std::uint32_t>(bytes->size()),
                      &plist);
    const bool read = plist != nullptr;
    plist_free(plist);
    return read;
}

// "yyyy-MM-dd HH:mm:ss", local time.
std::time_t parseLocalTime(const std::string& text) {
    std::tm tm{};
    if (!::strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The floor's long connection: the frames split at each 0, each answer deciphered and read.
class BareConnection : public net::SocketClientDelegate {
public:
    BareConnection(core::RunLoop& loop, std::string ssid)
        : m_socket(std::make_shared<net::AsioSocketClient>(loop)), m_ssid(std::move(ssid)) {}

    // Connects and authenticates (444); `answer` takes each envelope after that.
    bool open(std::function<void(const nlohmann::json&)> answer) {
        m_answer = std::move(answer);
        if (!m_socket->connectToHost(AppConfig::current().socketHost, AppConfig::current().socketPort, kWait))
            return false;
        write(bench::authenticationFrame(m_ssid, m_frameKey), 444);
        m_socket->readData(net::SocketClient::kNoTimeout, 0);
        return true;
    }
    void send(int code, const nlohmann::json& payload) {
        write(bench::requestFrame(code, m_ssid, payload, m_frameKey, m_passwordKey), code);
    }
    std::optional<nlohmann::json> payloadOf(const nlohmann::json& envelope) const {
        return bench::decipherJson(envelope.value("data", std::string()), m_passwordKey);
    }
    void close() { m_socket->disconnect(); }
    net::SocketClient& socket() { return *m_socket; }

    void didReadData(net::SocketClient& socket, const foundation::Data& data, long tag) override {
        m_buffer.append(data.begin(), data.end());
        std::size_t end;
        while ((end = m_buffer.find('\0')) != std::string::npos) {
            const std::string frame = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (frame.empty()) continue;
            if (const auto envelope = bench::decipherJson(frame, m_frameKey))
                m_answer(*envelope);
            else
                m_answer(nlohmann::json());
        }
        socket.readData(net::SocketClient::kNoTimeout, tag);
    }

private:
    void write(const std::string& frame, long tag) {
        m_socket->writeData(foundation::Data(frame.begin(), frame.end()), net::SocketClient::kNoTimeout, tag);
    }

    std::shared_ptr<net::AsioSocketClient> m_socket;
    std::string m_ssid;
    bench::CipherKey m_frameKey = bench::CipherKey::frame(kPassPhrase);
    bench::CipherKey m_passwordKey = bench::CipherKey::password(kPassword);
    std::function<void(const nlohmann::json&)> m_answer;
    std::string m_buffer;
};

// The log-in's work done bare, in the app's order: what comes together is asked together.
// Its files are copies of the app's (the user's folder with its database, the defaults), made
// once the app's first log-in has made them, so that both sides read and write the same.
class BareLogIn {
public:
    BareLogIn(core::RunLoop& loop, net::HttpClient& http) : m_loop(loop), m_http(http) {}

    // Copies the app's files; the device fields as the app sends them.
    bool prepare(const std::string& clientDir) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path from(clientDir), to(m_dir.path());
        fs::copy(from / "Documents", to / "Documents", fs::copy_options::recursive, ec);
        if (ec) return false;
        fs::create_directories(to / "Library/Preferences", ec);
        m_defaultsPath = (to / "Library/Preferences/app.plist").string();
        auto defaults = foundation::FileManager::readFile((from / "Library/Preferences/app.plist").string());
        if (ec || !defaults) return false;
        plist_from_memory(reinterpret_cast<const char*>(defaults->data()),
                          static_cast<std::uint32_t>(defaults->size()), &m_defaults);
        if (!m_defaults) return false;
        sqlite3* guide = nullptr;
        const bool opened =
            sqlite3_open((to / "Documents/htmlDatabase/htmlDatabase.db").c_str(), &guide) == SQLITE_OK;
        m_guideDb = guide;
        m_deviceFields = pushVersion::deviceFields();
        return opened && m_deviceFields.isDictionary();
    }

    ~BareLogIn() {
        if (m_guideDb) sqlite3_close(m_guideDb);
        plist_free(m_defaults);
    }

    // One log-in; an error text, or empty. What the app closes at its log-out (the
    // connection, the user's database) is closed untimed.
    std::string run(benchmark::State& state) {
        const std::string security = AppConfig::securityServer();
        const std::string api = AppConfig::apiServer();
        const Value login = postAndWait(
            m_loop, m_http, security + "/login",
            Value::object({{"account", kAccount}, {"password", crypto::md5Hex(std::string(kPassword))}}));
        if (login["state"].intValue() != 0) return "the log-in was refused";
        m_ssid = login["info"]["ssid"].stringValue();
        m_uid = login["info"]["uid"].stringValue();
        m_recordStored = m_authenticated = m_pullEnded = false;
        m_pending = 0;
        m_error.clear();

        // The answer of "/login": the user's database, then the record, the device and the socket.
        if (!openUserDatabase()) return "the user's database did not open";
        post(security + "/GetUserByUid",
             Value::object({{"ssid", m_ssid}, {"data", Value::object({{"uid", login["info"]["uid"]}})}}),
             [this](const Value& answer) { storeUser(answer); });
        post(security + "/pushVersion", Value::object({{"ssid", m_ssid}, {"data", m_deviceFields}}),
             [this](const Value& answer) {
                 if (!answer["status"].isNumber()) m_error = "no status from /pushVersion";
             });
        m_connection = std::make_shared<BareConnection>(m_loop, m_ssid);
        m_connection->socket().setDelegate(m_connection);
        if (!m_connection->open([this](const nlohmann::json& envelope) { heard(envelope); }))
            return "no connection";

        // The main tab bar and the home after the record: the guide list, the banner, the notices.
        if (!m_loop.runUntil([&] { return m_recordStored || !m_error.empty(); }, kWait)) return "no record";
        if (!m_error.empty()) return m_error;
        post(api + "/getResources", Value(), [this](const Value& answer) { storeGuidePages(answer); });
        post(api + "/getAdvertisementPic",
             Value::object({{"ssid", m_ssid}, {"data", Value::object({{"showType", 1}})}}),
             [this](const Value& answer) {
                 m_banner.clear();
                 for (const Value& pic : answer["data"]["pics"].items())
                     m_banner.emplace_back(pic["picUrl"].stringValue(), pic["url"].stringValue());
             });
        post(foundation::Config::originOf(security) + "/v4/all", Value::object({{"ssid", m_ssid}}),
             [this](const Value& answer) { storeNotices(answer); });
        askUnread();

        const bool ended =
            m_loop.runUntil([&] { return (m_pending == 0 && m_pullEnded) || !m_error.empty(); }, kWait);
        state.PauseTiming();
        m_connection->close();
        m_connection.reset();
        sqlite3_close(m_db);
        m_db = nullptr;
        state.ResumeTiming();
        if (!ended) return "the log-in's work did not end";
        return m_error;
    }

private:
    void post(const std::string& url, const Value& body, std::function<void(const Value&)> handle) {
        ++m_pending;
        m_http.postJson(url, body, [this, handle = std::move(handle)](const net::HttpResponse& r) {
            --m_pending;
            if (!r.ok())
                m_error = "a request failed";
            else
                handle(r.json);
        });
    }

    // Opened in WAL with synchronous=NORMAL, the schema in one commit, the unread counters read.
    bool openUserDatabase() {
        const std::string dir = m_dir.path() + "/Documents/" + m_uid;
        m_userDir = dir;
        ::mkdir(dir.c_str(), 0755);
        if (sqlite3_open((dir + "/" + m_uid + ".db").c_str(), &m_db) != SQLITE_OK) return false;
        if (!exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL") || !exec(m_db, "BEGIN"))
            return false;
        for (const char* ddl : UserDatabase::schema())
            if (!exec(m_db, ddl)) return false;
        for (const char* index : UserDatabase::kMsgIndexes)
            if (!exec(m_db, index)) return false;
        for (const char* index : UserDatabase::kCircleIndexes)
            if (!exec(m_db, index)) return false;
        if (!exec(m_db, "COMMIT")) return false;
        std::int64_t unread = 0;
        const auto count = [&](sqlite3_stmt* row) { unread += sqlite3_column_int64(row, 1); };
        return step(m_db, "SELECT uid, account FROM UnreadMsg", {}, count) &&
               step(m_db, "SELECT msgid, account FROM UnreadPullMsg", {}, count);
    }

    // The user's row (the stored password hash kept), the user's files read, the last log-in
    // record written and flushed; then what the home reads when it appears.
    void storeUser(const Value& answer) {
        const Value& data = answer["data"];
        if (answer["err"].intValue() != 0 || data["uid"].stringValue() != m_uid) {
            m_error = "no record";
            return;
        }
        std::string pwd;
        bool ok =
            step(m_db, "SELECT pwd FROM UserInfo WHERE uid = ?", {Value(m_uid)},
                 [&](sqlite3_stmt* row) { pwd = columnText(row, 0); }) &&
            step(m_db,
                 "INSERT OR REPLACE INTO UserInfo (uid,xm,account,pwd,icon,utype,nickname,sjhm,xbm) VALUES "
                 "(?,?,?,?,?,?,?,?,?)",
                 {Value(m_uid), data["xm"], Value(kAccount), Value(pwd), data["icon"], data["utype"],
                  data["nick"], data["sjhm"], data["xbm"]});
        for (const char* file : {"/setting.plist", "/GroupInfo.plist", "/UidXmInfo.plist",
                                 "/UidNickInfo.plist", "/appInfo.plist"})
            ok = readPlist(m_userDir + file) && ok;
        ok = step(m_db, "SELECT list FROM FriendList", {},
                  [](sqlite3_stmt* row) {
                      (void)foundation::KeyedArchive::unarchive(
                          std::string_view(static_cast<const char*>(sqlite3_column_blob(row, 0)),
                                           static_cast<std::size_t>(sqlite3_column_bytes(row, 0))));
                  }) &&
             ok;
        ok = writeLastLogin() && ok;
        // The guide rows before the fetch, the unread pull's cursor, the notices shown.
        m_guideRows.clear();
        ok = step(m_guideDb, "SELECT id, version, endTime, fileName FROM htmlInfo", {},
                  [this](sqlite3_stmt* row) {
                      m_guideRows.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1),
                                             columnText(row, 2), columnText(row, 3)});
                  }) &&
             ok;
        m_cursor = 0;
        ok = step(m_db, "SELECT msgid FROM Msg WHERE uid=? ORDER BY msgid DESC LIMIT 1", {Value(m_uid)},
                  [this](sqlite3_stmt* row) { m_cursor = sqlite3_column_int64(row, 0); }) &&
             ok;
        ok = readNotices() && ok;
        m_changesAtRead = sqlite3_total_changes64(m_db);
        if (!ok) m_error = "the user's files or rows failed";
        m_recordStored = true;
    }

    // The defaults, the record among them, written atomically and flushed.
    bool writeLastLogin() {
        const auto archive = foundation::KeyedArchive::archive(
            Value::object({{"account", kAccount}, {"password", crypto::md5Hex(std::string(kPassword))}}));
        if (!archive) return false;
        const std::string text = foundation::base64::encode(*archive);
        plist_dict_set_item(m_defaults, "lastLogin", plist_new_data(text.data(), text.size()));
        char* xml = nullptr;
        std::uint32_t length = 0;
        plist_to_xml(m_defaults, &xml, &length);
        const bool written = xml && foundation::FileManager::writeFileAtomically(
                                        m_defaultsPath, std::string_view(xml, length), 0600);
        plist_to_xml_free(xml);
        return written;
    }

    // The stored notices, newest first, each payload unpacked; each row's columns kept as
    // stored, in the order of the insert.
    bool readNotices() {
        m_storedNotices.clear();
        return step(m_db, "SELECT * FROM NewMenu ORDER BY DATE(time) desc,TIME(time) DESC", {},
                    [this](sqlite3_stmt* row) {
                        std::vector<Value> kept(std::size(kNoticeColumns));
                        for (int column = 0; column < sqlite3_column_count(row); ++column) {
                            const std::string_view name = sqlite3_column_name(row, column);
                            const auto at =
                                std::find(std::begin(kNoticeColumns), std::end(kNoticeColumns), name);
                            Value& value = kept[static_cast<std::size_t>(at - std::begin(kNoticeColumns))];
                            switch (sqlite3_column_type(row, column)) {
                            case SQLITE_INTEGER:
                                value = Value(static_cast<std::int64_t>(sqlite3_column_int64(row, column)));
                                break;
                            case SQLITE_BLOB: {
                                const auto* bytes =
                                    static_cast<const std::uint8_t*>(sqlite3_column_blob(row, column));
                                const foundation::Data blob(bytes, bytes + sqlite3_column_bytes(row, column));
                                (void)foundation::KeyedArchive::unarchive(blob);
                                value = Value(blob);
                                break;
                            }
                            case SQLITE_NULL:
                                value = Value::null();
                                break;
                            default:
                                value = Value(columnText(row, column));
                            }
                        }
                        m_storedNotices[kept.front().integerValue()] = std::move(kept);
                    });
    }

    // Whether the notice's columns are stored as they are: NULL for nothing, the same value of
    // the same type, or a number and its decimal text (what the columns' affinities make of each).
    bool storedAsItIs(const std::vector<Value>& columns) const {
        const auto row = m_storedNotices.find(columns.front().integerValue());
        if (!columns.front().isInteger() || row == m_storedNotices.end()) return false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Value &a = columns[i], &b = row->second[i];
            const bool same = a.isNil()                     ? b.isNull()
                              : a.type() == b.type()        ? a == b
                              : a.isText() && b.isInteger() ? a.text() == std::to_string(b.integerValue())
                              : a.isInteger() && b.isText() ? b.text() == std::to_string(a.integerValue())
                                                            : false;
            if (!same) return false;
        }
        return true;
    }

    // Each page's row (one commit each, in the guide database's own durability) and its folder
    // looked for (a page past its end is not fetched: it is never shown); then the rows past
    // their end that were there before the fetch go, each with its folder.
    void storeGuidePages(const Value& answer) {
        if (answer["err"].intValue() != 0) return;
        const std::time_t now = std::time(nullptr);
        std::error_code ec;
        for (const Value& item : answer["data"].items()) {
            const std::string fileName = item["id"].describe() + "_" + item["version"].describe();
            if (!step(m_guideDb,
                      "INSERT OR REPLACE INTO htmlInfo (id,url,version,startTime,endTime,showTime,fileName) "
                      "VALUES (?,?,?,?,?,?,?)",
                      {item["id"], item["url"], Value(item["version"].describe()), item["startTime"],
                       item["endTime"], item["showTime"], Value(fileName)}))
                m_error = "a guide row failed";
            // An older version's folder goes.
            for (const GuideRow& row : m_guideRows)
                if (row.id == item["id"].integerValue() && row.version != item["version"].integerValue())
                    std::filesystem::remove_all(m_dir.path() + "/Documents/" + row.fileName, ec);
            struct stat folder {};
            if (now <= parseLocalTime(item["endTime"].stringValue()) &&
                ::stat((m_dir.path() + "/Documents/" + fileName).c_str(), &folder) != 0)
                m_error = "a guide page is missing";
        }
        for (const GuideRow& row : m_guideRows) {
            if (now <= parseLocalTime(row.endTime)) continue;
            if (!step(m_guideDb, "DELETE FROM  htmlInfo WHERE id=?", {Value(row.id)}))
                m_error = "a guide row stayed";
            std::filesystem::remove_all(m_dir.path() + "/Documents/" + row.fileName, ec);
        }
    }

    // The notices' rows in one commit, each payload archived; nothing when every one is stored
    // as it is and nothing was written since the read.
    void storeNotices(const Value& answer) {
        if (answer["err"].intValue() != 0) return;
        std::vector<std::vector<Value>> rows;
        bool asStored = true;
        for (const Value& notice : answer["data"].items()) {
            if (!notice.isDictionary()) continue;
            std::vector<Value> columns;
            for (const char* key : kNoticeColumns) {
                const Value field = noticeField(notice, std::string_view(key) == "msgid" ? "id" : key);
                if (std::string_view(key) != "msg" || field.isNothing()) {
                    columns.push_back(field);
                } else {
                    const auto archive = foundation::KeyedArchive::archive(field);
                    columns.push_back(archive ? Value(*archive) : Value());
                }
            }
            asStored = asStored && storedAsItIs(columns);
            rows.push_back(std::move(columns));
        }
        if (asStored && sqlite3_total_changes64(m_db) == m_changesAtRead) return;
        sqlite3_stmt* insert = nullptr;
        bool ok = exec(m_db, "BEGIN") &&
                  sqlite3_prepare_v2(m_db,
                                     "INSERT OR REPLACE INTO NewMenu (msgid,category,icon,deleteAfterOpen,"
                                     "operationType,time,title,subTitle,msg,relateType,relateId) VALUES "
                                     "(?,?,?,?,?,?,?,?,?,?,?)",
                                     -1, &insert, nullptr) == SQLITE_OK;
        for (const auto& columns : rows) {
            for (std::size_t i = 0; ok && i < columns.size(); ++i)
                bindValue(insert, static_cast<int>(i + 1), columns[i]);
            ok = ok && sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (!ok || !exec(m_db, "COMMIT")) {
            exec(m_db, "ROLLBACK");
            m_error = "the notices were not stored";
        }
    }

    // The pull asks once the connection is authenticated and the home is there: the friends'
    // pass, then the groups'.
    void askUnread() {
        if (m_authenticated && m_recordStored)
            m_connection->send(201, {{"msgId", m_cursor}, {"destType", 0}});
    }

    void heard(const nlohmann::json& envelope) {
        const int code = envelope.value("code", 0);
        if (code == 444) {
            if (envelope.value("err", 0) != -1) m_error = "the authentication was refused";
            m_authenticated = true;
            askUnread();
        } else if (code == 201) {
            const auto page = m_connection->payloadOf(envelope);
            if (!page || !(*page)["list"].empty()) {
                m_error = "the unread page is not the empty one expected";
                return;
            }
            if (page->value("destType", 0) == 0)
                m_connection->send(201, {{"msgId", m_cursor}, {"destType", 1}});
            else
                m_pullEnded = true;
        } else if (code != 990) {
            m_error = "an answer of code " + std::to_string(code);
        }
    }

    core::RunLoop& m_loop;
    net::HttpClient& m_http;
    foundation::TemporaryDirectory m_dir;
    std::string m_defaultsPath;
    plist_t m_defaults = nullptr;
    sqlite3* m_guideDb = nullptr;
    Value m_deviceFields;

    std::string m_ssid, m_uid, m_userDir;
    sqlite3* m_db = nullptr;
    std::shared_ptr<BareConnection> m_connection;
    struct GuideRow {
        std::int64_t id, version;
        std::string endTime, fileName;
    };
    std::vector<GuideRow> m_guideRows;
    std::vector<std::pair<std::string, std::string>> m_banner;
    std::int64_t m_cursor = 0;
    std::unordered_map<std::int64_t, std::vector<Value>> m_storedNotices;
    std::int64_t m_changesAtRead = 0;
    int m_pending = 0;
    bool m_recordStored = false, m_authenticated = false, m_pullEnded = false;
    std::string m_error;
};

void bareLogIn(benchmark::State& state) {
    auto& bench = Bench::shared();
    if (!bench.ready()) return state.SkipWithError("the stand-in did not start or the first log-in failed");
    BareLogIn bare(bench.loop(), bench.rawHttp());
    if (!bare.prepare(bench.clientDir())) return state.SkipWithError("the floor's files were not made");
    for (auto _ : state)
        if (const std::string error = bare.run(state); !error.empty())
            return state.SkipWithError(error.c_str());
}

// --- The floor of before, for information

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

// The user's row committed, the account map flushed.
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
    if (!bench.ready()) return state.SkipWithError("the stand-in did not start or the first log-in failed");
    foundation::TemporaryDirectory files;
    auto& loop = bench.loop();
    auto& http = bench.rawHttp();
    const std::string base = AppConfig::securityServer();
    const Value credentials =
        Value::object({{"account", kAccount}, {"password", crypto::md5Hex(std::string(kPassword))}});
    const auto frameKey = bench::CipherKey::frame(kPassPhrase);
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
        if (!socket->connectToHost(AppConfig::current().socketHost, AppConfig::current().socketPort, kWait))
            return state.SkipWithError("no connection");
        const std::string frame = bench::authenticationFrame(ssid, frameKey);
        socket->writeData(foundation::Data(frame.begin(), frame.end()), net::SocketClient::kNoTimeout, 444);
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
    suite.add("BM_LogInToTheHome", logInToTheFiveTabs, io);
    suite.add("BM_BareLogInToTheHome", bareLogIn, io);
    suite.add("BM_RawLoginUserRecordAndAuthentication", rawLoginUserRecordAndAuthentication, io);
    suite.compare("log-in to the home / the same work bare", "BM_LogInToTheHome", "BM_BareLogInToTheHome",
                  1.5);
    suite.compare("log-in to the home / the floor of before (information)", "BM_LogInToTheHome",
                  "BM_RawLoginUserRecordAndAuthentication");
    const int status = suite.run(argc, argv);
    Bench::release();
    return status;
}
