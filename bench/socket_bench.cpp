// 200 chat frames through the shared socket and its delegate to the stand-in, each answered
// by its acknowledgement (code 200, stored by the stand-in before it answers), beside the
// floors: a bare server that stores each frame in SQLite (WAL, the same durability as the
// stand-in: every batch of frames read is one commit) before it sends it back, awaited frame by
// frame; and the same 200 frames to a bare TCP echo on loopback, once awaited and once
// pipelined (all written, then all read back). The stand-in and the storing server keep their
// data in memory (/dev/shm) for one pair and on the disk (/var/tmp) for the other. Every
// server runs in a child process: the CPU column is the client's, every thread.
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

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

using namespace school;

namespace {

using foundation::Data;
using foundation::Value;

constexpr int kFrames = 200;
constexpr const char* kPassPhrase = "bench-pass-phrase-0123456789-abcdefghijklmnopqrstuvw";
const core::Duration kWait = core::seconds(30);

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

struct Servers {
    std::unique_ptr<bench::StandinProcess> memory, disk;
    std::unique_ptr<bench::ServerProcess> echo, storeMemory, storeDisk;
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

    const auto io = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    bench::Suite suite;
    suite.add(
        "BM_LongConnection200Frames_Memory", [](auto& s) { longConnection(s, *servers.memory); }, io);
    suite.add(
        "BM_RawStore200Frames_Memory", [](auto& s) { echo(s, *servers.storeMemory, false); }, io);
    suite.add(
        "BM_RawEcho200Frames_Awaited", [](auto& s) { echo(s, *servers.echo, false); }, io);
    suite.add(
        "BM_RawEcho200Frames_Pipelined", [](auto& s) { echo(s, *servers.echo, true); }, io);
    suite.add(
        "BM_LongConnection200Frames_Disk", [](auto& s) { longConnection(s, *servers.disk); }, io);
    suite.add(
        "BM_RawStore200Frames_Disk", [](auto& s) { echo(s, *servers.storeDisk, false); }, io);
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
