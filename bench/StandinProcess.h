#pragma once

// The stand-in in a child process (ServerProcess), its data in a fresh folder under `base`:
// /dev/shm keeps it in memory, /var/tmp on the disk. The parent gets the client's
// configuration and the folder (a benchmark may seed the stand-in's database beside it).
#include "ServerProcess.h"
#include "platform/core/Log.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "standin/Service.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace bench {

class StandinProcess {
public:
    StandinProcess(const std::string& base, const std::string& passPhrase)
        : m_process([&] {
              ::setenv("TMPDIR", base.c_str(), 1);
              auto running = std::make_shared<Running>();
              standin::Settings settings;
              settings.dataDir = running->dir.path();
              settings.setPortBase(0);
              settings.socketPassPhrase = passPhrase;
              settings.adminToken = "bench-admin-token-0123456789";
              // The floors' bare clients send no heartbeats, and a slow round of the app (a
              // sanitizer build on a busy machine) can outlast three of the usual periods.
              settings.socketHeartbeatSeconds = 600;
              // A round sends hundreds of chat frames from one user, far past a person's pace.
              settings.chatMessagesPerUserAMinute = std::numeric_limits<std::size_t>::max();
              running->service = std::make_unique<standin::Service>(settings);
              if (running->dir.path().empty() || !running->service->start()) return ServerProcess::Started{};
              const foundation::Value line = foundation::Value::object(
                  {{"config", running->service->clientConfig()}, {"dataDir", running->dir.path()}});
              return ServerProcess::Started{foundation::json::write(line).valueOr(std::string()),
                                            [running] { running->service.reset(); }};
          }) {}

    // The client's configuration; nothing when the stand-in did not start.
    std::optional<foundation::Config> config() const {
        const auto doc = started();
        if (!doc) return std::nullopt;
        auto config = foundation::Config::fromValue((*doc)["config"], "stand-in");
        if (!config) return std::nullopt;
        return std::move(config).value();
    }

    // The same as the document the stand-in wrote (for a child process to read).
    std::optional<foundation::Value> configDocument() const {
        const auto doc = started();
        if (!doc) return std::nullopt;
        return (*doc)["config"];
    }

    // The CPU time the stand-in's process has used so far, every thread, in seconds; 0 when it
    // did not start.
    double cpuSeconds() const {
        clockid_t clock;
        timespec t{};
        if (m_process.pid() <= 0 || ::clock_getcpuclockid(m_process.pid(), &clock) != 0 ||
            ::clock_gettime(clock, &t) != 0)
            return 0;
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    // The stand-in's data folder (its database is standin.db there); empty when it did not start.
    std::string dataDir() const {
        const auto doc = started();
        return doc ? (*doc)["dataDir"].stringValue() : std::string();
    }

private:
    std::optional<foundation::Value> started() const {
        const auto line = m_process.line();
        if (!line) return std::nullopt;
        auto doc = foundation::json::parse(*line);
        if (!doc) return std::nullopt;
        return std::move(doc).value();
    }

    struct Running {
        // The stand-in's lines are not wanted.
        core::Log::Scope quiet{core::Log::discard()};
        foundation::TemporaryDirectory dir;
        std::unique_ptr<standin::Service> service;
    };

    ServerProcess m_process;
};

} // namespace bench
