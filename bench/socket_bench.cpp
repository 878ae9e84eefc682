// A burst of 200 chat frames through the shared socket and its delegate to the stand-in,
// each answered by its acknowledgement (code 200), beside its floor: the same bytes echoed
// by a bare TCP server on loopback. The run ends with the ratio of the two. The CPU column
// of the first is the client's own work (the stand-in runs on threads of its own).
#include "RatioReporter.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/AppConfig.h"
#include "shell/AppDelegate.h"
#include "common/requests/HttpManager.h"
#include "common/longconn/SocketShared.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "standin/Service.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

// The stand-in, a logged-in client with its authenticated long connection, and the 200
// frames a chat would write. Made once for the whole run.
class LongConnection {
public:
    static LongConnection& shared() {
        static LongConnection instance;
        return instance;
    }

    bool ready() const { return m_ready; }
    const std::vector<Data>& frames() const { return m_frames; }
    std::size_t bytes() const {
        std::size_t n = 0;
        for (const auto& f : m_frames)
            n += f.size();
        return n;
    }

    // Writes every frame as the conversation window does and waits for all acknowledgements.
    bool roundTrip() {
        const std::size_t target = m_acks + kFrames;
        auto socket = SocketShared::sharedSocket();
        for (const auto& frame : m_frames) {
            socket->writeData(frame, net::SocketClient::kNoTimeout, 200);
            socket->readData(net::SocketClient::kNoTimeout, 200);
        }
        return m_loop.runUntil([&] { return m_acks >= target; }, kWait) && m_failures == 0;
    }

    ~LongConnection() {
        m_appDelegate.reset();
        // Its socket and HTTP client live on this loop: they go before it does.
        m_env.reset();
        m_service.reset();
    }

private:
    LongConnection() {
        standin::Settings settings;
        settings.dataDir = m_standinDir.path();
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "bench-admin-token-0123456789";
        m_service = std::make_unique<standin::Service>(settings);
        if (!m_service->start()) return;

        auto config = foundation::Config::fromValue(m_service->clientConfig(), "stand-in");
        if (!config) return;
        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = std::move(config).value();
        m_env = std::make_unique<AppEnvironment>(std::move(options));

        const Value teacher = login("13800000001", "teach001");
        const Value parent = login("13900000001", "parent01");
        auto user = Util::getCurrentUserInfo();
        user->setSsid(teacher["ssid"].stringValue());
        user->uid = teacher["uid"].stringValue();
        user->account = "13800000001";
        user->setPassword(crypto::md5Hex(std::string("teach001")));

        core::NotificationCenter::defaultCenter().addObserver(
            m_observer, "444Authentication", [this](const core::Notification&) { ++m_auth; });
        core::NotificationCenter::defaultCenter().addObserver(m_observer, "200SendMsgSuc",
                                                              [this, user](const core::Notification&) {
                                                                  ++m_acks;
                                                                  if (user->err.intValue() != -1)
                                                                      ++m_failures;
                                                              });
        m_appDelegate = std::make_shared<AppDelegate>();
        m_appDelegate->startLongConnectionServices();
        m_appDelegate->reconnectSocketService();
        if (!m_loop.runUntil([&] { return m_auth > 0; }, kWait) || user->err.intValue() != -1) return;

        for (int i = 0; i < kFrames; ++i) {
            const Value payload =
                Value::object({{"destId", parent["uid"]},
                               {"destType", 0},
                               {"msgType", 0},
                               {"content", "明天的数学作业是第 35 页练习题 1-6，请家长签字。"},
                               {"hash", crypto::md5Hex("bench-" + std::to_string(i))}});
            m_frames.push_back(Util::encDataWithDic(Value::object(
                {{"code", 200}, {"ssid", user->ssid()}, {"data", Util::encDataWithPswDic(payload)}})));
        }
        m_ready = true;
    }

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

    // The stand-in's lines and the client's are not wanted.
    core::Log::Scope m_quiet{[](std::string_view) {}};
    core::RunLoop m_loop;
    foundation::TemporaryDirectory m_standinDir;
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<standin::Service> m_service;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<int> m_observer = std::make_shared<int>(0);
    std::vector<Data> m_frames;
    std::size_t m_auth = 0;
    std::size_t m_acks = 0;
    std::size_t m_failures = 0;
    bool m_ready = false;
};

// A bare TCP echo on loopback: one connection, every byte sent straight back.
class Echo {
public:
    Echo() : m_acceptor(m_serverIo, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        m_thread = std::thread([this] {
            asio::ip::tcp::socket peer(m_serverIo);
            asio::error_code ec;
            m_acceptor.accept(peer, ec);
            std::vector<std::uint8_t> buffer(64 * 1024);
            while (!ec) {
                const std::size_t n = peer.read_some(asio::buffer(buffer), ec);
                if (!ec) asio::write(peer, asio::buffer(buffer.data(), n), ec);
            }
        });
        m_client.connect(m_acceptor.local_endpoint());
    }
    ~Echo() {
        asio::error_code ignored;
        m_client.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_client.close(ignored);
        m_thread.join();
    }

    bool roundTrip(const Data& bytes) {
        asio::error_code ec;
        asio::write(m_client, asio::buffer(bytes), ec);
        m_back.resize(bytes.size());
        asio::read(m_client, asio::buffer(m_back), ec);
        return !ec && m_back == bytes;
    }

private:
    asio::io_context m_serverIo;
    asio::ip::tcp::acceptor m_acceptor;
    asio::io_context m_clientIo;
    asio::ip::tcp::socket m_client{m_clientIo};
    std::thread m_thread;
    Data m_back;
};

void BM_LongConnection200FramesAcknowledged(benchmark::State& state) {
    auto& link = LongConnection::shared();
    if (!link.ready()) {
        state.SkipWithError("the stand-in or the authenticated connection did not come up");
        return;
    }
    for (auto _ : state) {
        if (!link.roundTrip()) {
            state.SkipWithError("not every frame was acknowledged");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * link.bytes()));
}
BENCHMARK(BM_LongConnection200FramesAcknowledged)->Unit(benchmark::kMillisecond);

void BM_RawTcpEcho200Frames(benchmark::State& state) {
    auto& link = LongConnection::shared();
    Data bytes;
    for (const auto& frame : link.frames())
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    if (bytes.empty()) {
        state.SkipWithError("no frames to echo");
        return;
    }
    Echo echo;
    for (auto _ : state) {
        if (!echo.roundTrip(bytes)) {
            state.SkipWithError("the echo did not come back whole");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawTcpEcho200Frames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The stand-in stores each chat message; on a memory-backed folder the disk's flush time
    // does not hide what the connection itself costs. TMPDIR set by the caller wins.
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("long connection / raw TCP echo", "BM_LongConnection200FramesAcknowledged",
                        "BM_RawTcpEcho200Frames");
    benchmark::Shutdown();
    return 0;
}
