// 200 chat frames through the shared socket and its delegate to the stand-in, each answered
// by its acknowledgement (code 200, stored by the stand-in before it answers), beside the
// floors: a bare server that stores each frame in SQLite (WAL, the same durability as the
// stand-in: every batch of frames read is one commit) before it sends it back, awaited frame by
// frame; and the same 200 frames to a bare TCP echo on loopback, once awaited and once
// pipelined (all written, then all read back). The stand-in and the storing server keep their
// data in memory (/dev/shm) for one pair and on the disk (/var/tmp) for the other. Every
// server runs in a child process: the CPU column is the client's, every thread.
#include "BareFrames.h"
#include "StandinProcess.h"
#include "Suite.h"
#include "common/environment/AppEnvironment.h"
#include "common/longconn/SocketShared.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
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
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace school;

namespace {

using foundation::Data;
using foundation::Value;

constexpr int kFrames = 200;
constexpr const char* kPassPhrase = "bench-pass-phrase-0123456789-abcdefghijklmnopqrstuvw";
const core::Duration kWait = core::seconds(60);

core::RunLoop& loop() {
    static core::RunLoop instance;
    return instance;
}

// A logged-in client with its authenticated long connection to one stand-in, and the 200
// frames a chat would write. Made for each run of a benchmark, outside the timed part.
class LongConnection {
public:
    explicit LongConnection(const foundation::Config& config) {
        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = config;
        options.logSink = core::Log::discard();
        m_env = std::make_unique<AppEnvironment>(std::move(options));

        const Value teacher = login("13800000001", "teach001");
        const Value parent = login("13900000001", "parent01");
        auto user = Util::getCurrentUserInfo();
        user->setSsid(teacher["ssid"].stringValue());
        user->identity().uid = teacher["uid"].stringValue();
        user->identity().account = "13800000001";
        user->setPassword(crypto::md5Hex(std::string("teach001")));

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
        if (!loop().runUntil([&] { return m_auth > 0; }, kWait) || user->connection().err.intValue() != -1)
            return;
        m_parentUid = parent["uid"];
        m_ssid = user->ssid();
        makeFrames();
        m_ready = true;
    }

    // The 200 frames of new messages: each with a hash never sent before, since the stand-in
    // takes a hash it has stored for a resend of that message.
    void makeFrames() {
        static int serial = 0;
        auto user = Util::getCurrentUserInfo();
        m_frames.clear();
        for (int i = 0; i < kFrames; ++i) {
            const Value payload =
                Value::object({{"destId", m_parentUid},
                               {"destType", 0},
                               {"msgType", 0},
                               {"content", "明天的数学作业是第 35 页练习题 1-6，请家长签字。"},
                               {"hash", crypto::md5Hex("bench-" + std::to_string(++serial))}});
            m_frames.push_back(Util::encDataWithDic(Value::object(
                {{"code", 200}, {"ssid", user->ssid()}, {"data", Util::encDataWithPswDic(payload)}})));
        }
    }

    ~LongConnection() {
        m_appDelegate.reset();
        m_env.reset();
    }

    bool ready() const { return m_ready; }
    const std::vector<Data>& frames() const { return m_frames; }
    const std::string& ssid() const { return m_ssid; }

    // Writes every frame as the conversation window does and waits for all acknowledgements.
    bool roundTrip() {
        const std::size_t target = m_acks + kFrames;
        auto socket = SocketShared::sharedSocket();
        for (const auto& frame : m_frames) {
            socket->writeData(frame, net::SocketClient::kNoTimeout, 200);
            socket->readData(net::SocketClient::kNoTimeout, 200);
        }
        return loop().runUntil([&] { return m_acks >= target; }, kWait) && m_failures == 0;
    }

private:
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
        loop().runUntil([&] { return done; }, kWait);
        return info;
    }

    // The environment's HTTP client and sockets take the thread's loop when they are made.
    core::RunLoop& m_loop = loop();
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<int> m_observer = std::make_shared<int>(0);
    std::vector<Data> m_frames;
    Value m_parentUid;
    std::string m_ssid;
    std::size_t m_auth = 0;
    std::size_t m_acks = 0;
    std::size_t m_failures = 0;
    bool m_ready = false;
};

// A listening socket on a free loopback port; null when none can be had.
std::shared_ptr<asio::ip::tcp::acceptor> listenOnLoopback(const std::shared_ptr<asio::io_context>& io) {
    asio::error_code ec;
    auto acceptor = std::make_shared<asio::ip::tcp::acceptor>(*io);
    acceptor->open(asio::ip::tcp::v4(), ec);
    acceptor->set_option(asio::ip::tcp::no_delay(true), ec);
    acceptor->bind({asio::ip::make_address("127.0.0.1"), 0}, ec);
    acceptor->listen(asio::socket_base::max_listen_connections, ec);
    return ec ? nullptr : acceptor;
}

// A bare TCP echo: every byte of each connection sent straight back, a thread per connection.
bench::ServerProcess::Started serveEcho() {
    auto io = std::make_shared<asio::io_context>();
    auto acceptor = listenOnLoopback(io);
    if (!acceptor) return {};
    std::thread([io, acceptor] {
        for (;;) {
            auto peer = std::make_shared<asio::ip::tcp::socket>(*io);
            asio::error_code error;
            acceptor->accept(*peer, error);
            if (error) return;
            peer->set_option(asio::ip::tcp::no_delay(true), error);
            std::thread([peer] {
                std::vector<std::uint8_t> buffer(64 * 1024);
                asio::error_code e;
                while (!e) {
                    const std::size_t n = peer->read_some(asio::buffer(buffer), e);
                    if (!e) asio::write(*peer, asio::buffer(buffer.data(), n), e);
                }
            }).detach();
        }
    }).detach();
    return {std::to_string(acceptor->local_endpoint().port()), {}};
}

// A bare server that stores what it is sent before it answers: each read's complete frames
// (ended by a 0 byte) go into one SQLite transaction, and after the commit every one of them
// goes back. Its database lives in a fresh folder under base.
bench::ServerProcess::Started serveStore(const std::string& base) {
    std::string dir = base + "/store-floor.XXXXXX";
    if (!::mkdtemp(dir.data())) return {};
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/frames.db").c_str(), &db) != SQLITE_OK) return {};
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE frames (id INTEGER PRIMARY KEY, bytes BLOB)",
                 nullptr, nullptr, nullptr);
    auto io = std::make_shared<asio::io_context>();
    auto acceptor = listenOnLoopback(io);
    if (!acceptor) return {};
    // One connection at a time, as the benchmark makes them.
    std::thread([io, acceptor, db] {
        sqlite3_stmt *begin, *insert, *commit;
        sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO frames (bytes) VALUES (?)", -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
        const auto step = [](sqlite3_stmt* s) {
            sqlite3_step(s);
            sqlite3_reset(s);
        };
        for (;;) {
            asio::ip::tcp::socket peer(*io);
            asio::error_code error;
            acceptor->accept(peer, error);
            if (error) return;
            peer.set_option(asio::ip::tcp::no_delay(true), error);
            std::vector<std::uint8_t> buffer(64 * 1024), pending;
            while (!error) {
                const std::size_t n = peer.read_some(asio::buffer(buffer), error);
                if (error) break;
                pending.insert(pending.end(), buffer.begin(),
                               buffer.begin() + static_cast<std::ptrdiff_t>(n));
                std::size_t done = 0;
                step(begin);
                for (std::size_t end = 0; end < pending.size(); ++end) {
                    if (pending[end] != 0) continue;
                    sqlite3_bind_blob(insert, 1, pending.data() + done, static_cast<int>(end - done),
                                      SQLITE_STATIC);
                    step(insert);
                    done = end + 1;
                }
                step(commit);
                if (done > 0) asio::write(peer, asio::buffer(pending.data(), done), error);
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
            }
        }
    }).detach();
    return {std::to_string(acceptor->local_endpoint().port()), {}};
}

// A client of the echo with the frames of a logged-in client, each frame its own write.
class Echo {
public:
    Echo(int port, std::vector<Data> frames) : m_frames(std::move(frames)) {
        asio::error_code ec;
        m_socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        if (!ec) m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
        m_connected = !ec;
        for (const auto& f : m_frames)
            m_bytes += f.size();
    }
    bool connected() const { return m_connected; }

    bool awaited() {
        asio::error_code ec;
        for (const auto& frame : m_frames) {
            asio::write(m_socket, asio::buffer(frame), ec);
            m_back.resize(frame.size());
            asio::read(m_socket, asio::buffer(m_back), ec);
            if (ec || m_back != frame) return false;
        }
        return true;
    }

    bool pipelined() {
        asio::error_code ec;
        for (const auto& frame : m_frames)
            asio::write(m_socket, asio::buffer(frame), ec);
        m_back.resize(m_bytes);
        asio::read(m_socket, asio::buffer(m_back), ec);
        return !ec && m_back.front() == m_frames.front().front() && m_back.back() == 0x00;
    }

private:
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket{m_io};
    std::vector<Data> m_frames;
    std::size_t m_bytes = 0;
    Data m_back;
    bool m_connected = false;
};

// A bare server that does the stand-in's work for each chat frame with the libraries alone, on
// the stand-in's own database (SQLite in WAL takes a second process): the frame deciphered and
// read (OpenSSL, Base64, nlohmann's JSON), the session of the connection's authentication, the
// payload deciphered and read, the sender and the recipient known (kept after their first read,
// as the stand-in keeps its users), the resend look-up by sender and hash, the check that the
// message fits an unread page, the message and its delivery stored in a savepoint, the
// recipient's connection looked for, and the answer sealed: its payload and its envelope
// written, enciphered and framed. Every read's frames are one transaction, and their answers
// leave together once it is committed. One connection at a time, as the benchmark makes them.
bench::ServerProcess::Started serveChatWork(const std::string& standinDataDir,
                                            const std::string& passPhrase) {
    auto io = std::make_shared<asio::io_context>();
    auto acceptor = listenOnLoopback(io);
    if (!acceptor || standinDataDir.empty()) return {};
    sqlite3* db = nullptr;
    if (sqlite3_open((standinDataDir + "/standin.db").c_str(), &db) != SQLITE_OK) return {};
    sqlite3_busy_timeout(db, 5000);
    const auto frameKey = bench::CipherKey::frame(passPhrase);
    std::thread([io, acceptor, db, frameKey] {
        const auto prepare = [db](const char* sql) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            return s;
        };
        sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
        sqlite3_stmt* commit = prepare("COMMIT");
        sqlite3_stmt* savepoint = prepare("SAVEPOINT message");
        sqlite3_stmt* release = prepare("RELEASE message");
        sqlite3_stmt* session = prepare("SELECT uid, payloadKey FROM sessions WHERE ssid=? AND valid=1");
        sqlite3_stmt* user = prepare("SELECT xm FROM users WHERE uid=?");
        sqlite3_stmt* resend = prepare("SELECT id, sendTime FROM messages WHERE sender=? AND hash=? AND "
                                       "storedAt>=? ORDER BY id DESC LIMIT 1");
        sqlite3_stmt* message =
            prepare("INSERT INTO messages (sender,destId,destType,msgType,content,hash,sendTime,"
                    "storedAt) VALUES (?,?,?,?,?,?,?,?)");
        sqlite3_stmt* delivery = prepare(
            "INSERT OR IGNORE INTO deliveries (messageId,recipient,delivered,destType) VALUES (?,?,0,?)");
        const auto done = [](sqlite3_stmt* st) {
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            return rc == SQLITE_DONE;
        };
        const auto text = [](sqlite3_stmt* st, int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            return std::string(t ? t : "");
        };
        const auto bindText = [](sqlite3_stmt* st, int index, const std::string& t) {
            sqlite3_bind_text(st, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        };
        std::unordered_map<std::int64_t, std::string> names; // the users read so far
        std::unordered_map<std::int64_t, int> online;        // uid to connection
        const auto nameOf = [&](std::int64_t uid) -> const std::string* {
            if (auto known = names.find(uid); known != names.end()) return &known->second;
            sqlite3_bind_int64(user, 1, uid);
            const bool found = sqlite3_step(user) == SQLITE_ROW;
            std::string xm = found ? text(user, 0) : std::string();
            sqlite3_reset(user);
            return found ? &names.emplace(uid, std::move(xm)).first->second : nullptr;
        };
        const auto answer = [&](const nlohmann::json& envelope) {
            std::string frame = bench::encipherToBase64(envelope.dump(), frameKey);
            frame.push_back('\0');
            return frame;
        };
        for (int connection = 1;; ++connection) {
            asio::ip::tcp::socket peer(*io);
            asio::error_code error;
            acceptor->accept(peer, error);
            if (error) return;
            peer.set_option(asio::ip::tcp::no_delay(true), error);
            std::optional<std::int64_t> uid;
            std::string ssid;
            bench::CipherKey payloadKey;
            std::vector<char> buffer(64 * 1024);
            std::string pending;
            std::vector<std::string> answers;
            const auto handle = [&](std::string_view frame) -> nlohmann::json {
                const auto env =
                    (frame.size() > 1 ? bench::decipherJson(frame.substr(1), frameKey) : std::nullopt)
                        .value_or(nlohmann::json());
                if (!env.is_object()) return {{"err", 90}};
                const int code = env.value("code", 0);
                if (code == 444) {
                    ssid = env.value("ssid", std::string());
                    bindText(session, 1, ssid);
                    if (sqlite3_step(session) == SQLITE_ROW) {
                        uid = sqlite3_column_int64(session, 0);
                        payloadKey = bench::CipherKey::ofDigest(text(session, 1));
                        online[*uid] = connection;
                    }
                    sqlite3_reset(session);
                    return {{"code", 444}, {"err", uid ? -1 : 30}};
                }
                if (code != 200 || !uid || env.value("ssid", std::string()) != ssid)
                    return {{"code", code}, {"err", 30}};
                const auto request = bench::decipherJson(env.value("data", std::string()), payloadKey)
                                         .value_or(nlohmann::json());
                if (!request.is_object() || !request["destId"].is_number_integer() ||
                    !request["destType"].is_number_integer() || !request["content"].is_string() ||
                    !request["hash"].is_string())
                    return {{"code", 200}, {"err", 90}};
                const std::int64_t destId = request["destId"];
                const int destType = request["destType"];
                const int msgType = request.value("msgType", 0);
                const std::string content = request["content"];
                const std::string hash = request["hash"];
                const std::string* sender = nameOf(*uid);
                if (!sender || destType != 0 || !nameOf(destId)) return {{"code", 200}, {"err", 2}};
                const auto now = static_cast<std::int64_t>(std::time(nullptr));
                sqlite3_bind_int64(resend, 1, *uid);
                bindText(resend, 2, hash);
                sqlite3_bind_int64(resend, 3, now - 24 * 3600);
                std::int64_t id = 0;
                std::string sendTime;
                if (sqlite3_step(resend) == SQLITE_ROW) {
                    id = sqlite3_column_int64(resend, 0);
                    sendTime = text(resend, 1);
                }
                sqlite3_reset(resend);
                if (id == 0) {
                    const std::time_t t = std::time(nullptr);
                    std::tm tm{};
                    localtime_r(&t, &tm);
                    char when[32];
                    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
                    sendTime = when;
                    // The unread page that carries it must fit a frame.
                    const nlohmann::json item = {
                        {"msgId", 0},         {"uid", *uid},      {"xm", *sender},       {"content", content},
                        {"msgType", msgType}, {"destId", destId}, {"sendTime", sendTime}};
                    if (nlohmann::json({{"list", {item}}, {"destType", destType}}).dump().size() > (1u << 20))
                        return {{"code", 200}, {"err", 90}};
                    if (!done(savepoint)) return {{"code", 200}, {"err", 99}};
                    sqlite3_bind_int64(message, 1, *uid);
                    sqlite3_bind_int64(message, 2, destId);
                    sqlite3_bind_int(message, 3, destType);
                    sqlite3_bind_int(message, 4, msgType);
                    bindText(message, 5, content);
                    bindText(message, 6, hash);
                    bindText(message, 7, sendTime);
                    sqlite3_bind_int64(message, 8, now);
                    const bool stored = done(message);
                    id = sqlite3_last_insert_rowid(db);
                    sqlite3_bind_int64(delivery, 1, id);
                    sqlite3_bind_int64(delivery, 2, destId);
                    sqlite3_bind_int(delivery, 3, destType);
                    if (!stored || !done(delivery) || !done(release)) return {{"code", 200}, {"err", 99}};
                    // The recipient would hear of it at once if online: with one connection
                    // at a time, the benchmark's recipient never is; the look-up stays.
                    benchmark::DoNotOptimize(online.find(destId));
                }
                const nlohmann::json reply = {{"hash", hash}, {"msgId", id}, {"sendTime", sendTime}};
                return {
                    {"code", 200}, {"err", -1}, {"data", bench::encipherToBase64(reply.dump(), payloadKey)}};
            };
            while (!error) {
                const std::size_t n = peer.read_some(asio::buffer(buffer), error);
                if (error) break;
                pending.append(buffer.data(), n);
                std::size_t from = 0;
                answers.clear();
                done(begin);
                for (std::size_t end; (end = pending.find('\0', from)) != std::string::npos; from = end + 1)
                    if (end > from)
                        answers.push_back(answer(handle(std::string_view(pending).substr(from, end - from))));
                done(commit);
                pending.erase(0, from);
                std::vector<asio::const_buffer> out;
                for (const auto& a : answers)
                    out.push_back(asio::buffer(a));
                if (!out.empty()) asio::write(peer, out, error);
            }
            if (uid) online.erase(*uid);
        }
    }).detach();
    return {std::to_string(acceptor->local_endpoint().port()), {}};
}

// The bare client of that server: it authenticates with the app's session, writes the app's
// frames each as its own write, and reads every answer, deciphered and read as JSON.
class BareChatClient {
public:
    BareChatClient(int port, const std::string& passPhrase, const std::string& ssid)
        : m_frameKey(bench::CipherKey::frame(passPhrase)) {
        asio::error_code ec;
        m_socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        if (!ec) m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
        if (ec) return;
        asio::write(m_socket, asio::buffer(bench::authenticationFrame(ssid, m_frameKey)), ec);
        const auto answers = ec ? std::vector<nlohmann::json>{} : read(1);
        m_ready = answers.size() == 1 && answers[0].value("err", 0) == -1;
    }
    bool ready() const { return m_ready; }

    bool roundTrip(const std::vector<Data>& frames) {
        asio::error_code ec;
        for (const auto& frame : frames)
            asio::write(m_socket, asio::buffer(frame), ec);
        if (ec) return false;
        const auto answers = read(frames.size());
        return answers.size() == frames.size() &&
               std::all_of(answers.begin(), answers.end(), [](const nlohmann::json& a) {
                   return a.value("code", 0) == 200 && a.value("err", 0) == -1;
               });
    }

private:
    std::vector<nlohmann::json> read(std::size_t count) {
        std::vector<nlohmann::json> answers;
        asio::error_code ec;
        while (answers.size() < count && !ec) {
            std::size_t end;
            while (answers.size() < count && (end = m_buffer.find('\0')) != std::string::npos) {
                answers.push_back(bench::decipherJson(std::string_view(m_buffer).substr(0, end), m_frameKey)
                                      .value_or(nlohmann::json()));
                m_buffer.erase(0, end + 1);
            }
            if (answers.size() == count) break;
            char chunk[64 * 1024];
            const std::size_t n = m_socket.read_some(asio::buffer(chunk), ec);
            m_buffer.append(chunk, n);
        }
        return answers;
    }

    bench::CipherKey m_frameKey;
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket{m_io};
    std::string m_buffer;
    bool m_ready = false;
};

struct Servers {
    std::unique_ptr<bench::StandinProcess> memory, disk;
    std::unique_ptr<bench::ServerProcess> echo, storeMemory, storeDisk, chatWorkMemory;
    // The frames the echo sends back: those of a client of the stand-in in memory.
    std::vector<Data> frames;
};
Servers servers;

void longConnection(benchmark::State& state, bench::StandinProcess& standin) {
    const auto config = standin.config();
    if (!config) return state.SkipWithError("the stand-in did not start");
    LongConnection link(*config);
    if (!link.ready()) return state.SkipWithError("the authenticated connection did not come up");
    if (servers.frames.empty()) servers.frames = link.frames();
    for (auto _ : state) {
        state.PauseTiming();
        link.makeFrames();
        state.ResumeTiming();
        if (!link.roundTrip()) return state.SkipWithError("not every frame was acknowledged");
    }
}

// The floor of the stand-in's work: the same frames, made by a logged-in client of the
// stand-in in memory for each iteration, through the bare server working on the stand-in's
// database.
void bareChatWork(benchmark::State& state, bench::StandinProcess& standin, bench::ServerProcess& server) {
    const auto config = standin.config();
    const auto line = server.line();
    if (!config || !line) return state.SkipWithError("the stand-in or the bare server did not start");
    LongConnection link(*config);
    if (!link.ready()) return state.SkipWithError("the app's client did not log in");
    BareChatClient client(std::stoi(*line), kPassPhrase, link.ssid());
    if (!client.ready()) return state.SkipWithError("the bare server did not take the session");
    for (auto _ : state) {
        state.PauseTiming();
        link.makeFrames();
        state.ResumeTiming();
        if (!client.roundTrip(link.frames())) return state.SkipWithError("not every frame was answered");
    }
}

void echo(benchmark::State& state, bench::ServerProcess& server, bool pipelined) {
    if (servers.frames.empty()) {
        if (const auto config = servers.memory->config()) servers.frames = LongConnection(*config).frames();
    }
    const auto line = server.line();
    if (!line || servers.frames.empty()) return state.SkipWithError("no echo, or no frames to echo");
    Echo client(std::stoi(*line), servers.frames);
    if (!client.connected()) return state.SkipWithError("no connection to the echo");
    for (auto _ : state)
        if (!(pipelined ? client.pipelined() : client.awaited()))
            return state.SkipWithError("the echo did not come back whole");
}

} // namespace

int main(int argc, char** argv) {
    // Before the first thread: the children are forked.
    servers.memory = std::make_unique<bench::StandinProcess>("/dev/shm", kPassPhrase);
    servers.disk = std::make_unique<bench::StandinProcess>("/var/tmp", kPassPhrase);
    servers.echo = std::make_unique<bench::ServerProcess>(serveEcho);
    servers.storeMemory = std::make_unique<bench::ServerProcess>([] { return serveStore("/dev/shm"); });
    servers.storeDisk = std::make_unique<bench::ServerProcess>([] { return serveStore("/var/tmp"); });
    servers.chatWorkMemory = std::make_unique<bench::ServerProcess>(
        [dir = servers.memory->dataDir()] { return serveChatWork(dir, kPassPhrase); });

    const auto io = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    bench::Suite suite;
    suite.add(
        "BM_LongConnection200Frames_Memory", [](auto& s) { longConnection(s, *servers.memory); }, io);
    suite.add(
        "BM_RawStore200Frames_Memory", [](auto& s) { echo(s, *servers.storeMemory, false); }, io);
    suite.add(
        "BM_BareChatWork200Frames_Memory",
        [](auto& s) { bareChatWork(s, *servers.memory, *servers.chatWorkMemory); }, io);
    suite.add(
        "BM_RawEcho200Frames_Awaited", [](auto& s) { echo(s, *servers.echo, false); }, io);
    suite.add(
        "BM_RawEcho200Frames_Pipelined", [](auto& s) { echo(s, *servers.echo, true); }, io);
    suite.add(
        "BM_LongConnection200Frames_Disk", [](auto& s) { longConnection(s, *servers.disk); }, io);
    suite.add(
        "BM_RawStore200Frames_Disk", [](auto& s) { echo(s, *servers.storeDisk, false); }, io);
    suite.compare("long connection, data in memory / bare server doing the stand-in's work",
                  "BM_LongConnection200Frames_Memory", "BM_BareChatWork200Frames_Memory", 1.3,
                  bench::Suite::Measure::Wall);
    suite.compare("long connection, data in memory / bare storing server",
                  "BM_LongConnection200Frames_Memory", "BM_RawStore200Frames_Memory", 1.3,
                  bench::Suite::Measure::Wall);
    suite.compare("long connection, data on disk / bare storing server", "BM_LongConnection200Frames_Disk",
                  "BM_RawStore200Frames_Disk", 1.3, bench::Suite::Measure::Wall);
    suite.compare("long connection, data in memory / raw echo pipelined", "BM_LongConnection200Frames_Memory",
                  "BM_RawEcho200Frames_Pipelined", 2.0, bench::Suite::Measure::Wall);
    suite.compare("long connection, data on disk / raw echo pipelined", "BM_LongConnection200Frames_Disk",
                  "BM_RawEcho200Frames_Pipelined", 2.0, bench::Suite::Measure::Wall);
    // For information: what storing adds to a bare round trip.
    suite.compare("long connection, data in memory / raw echo awaited", "BM_LongConnection200Frames_Memory",
                  "BM_RawEcho200Frames_Awaited");
    const int status = suite.run(argc, argv);
    servers = {};
    return status;
}
