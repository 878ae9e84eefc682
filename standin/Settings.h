#pragma once

#include "cmake/build_paths.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"
#include "standin/LimitClock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The five listeners. Port 0 asks the system for a free port (tests).
struct Ports {
    int security = 8090; // HTTPS: log-in, accounts, contacts
    int http = 8080;     // API, circle and web pages
    int file = 8999;     // uploads and downloads by key
    int socket = 8007;   // the long connection
    int admin = 8092;    // loopback-only control for tests and people
};

// The stand-in's own configuration: a JSON file (optional) and the command line.
struct Settings {
    std::string bindAddress = "127.0.0.1";
    Ports ports;
    std::string dataDir = "var/standin";
    std::string fixturePath = std::string(STANDIN_SOURCE_DIR) + "/standin/fixtures/school.json";
    // Shared with the client's configuration; only a file supplies it.
    std::string socketPassPhrase;
    // Empty: a random token is made at first start and kept in the data folder.
    std::string adminToken;
    // What "/app/version" answers; an empty url points at the stand-in's own update page.
    int versionStatus = 1;
    std::string versionUrl;
    std::size_t maxJsonBodyBytes = 256 * 1024;
    std::size_t maxUploadBytes = 10 * 1024 * 1024;
    // What one user may add in a while, so that no account fills the disk every user's
    // messages need: far above a busy day (a class's photos, a lively chat).
    std::size_t uploadBytesPerUserADay = 256 * 1024 * 1024;
    std::size_t chatMessagesPerUserAMinute = 120;
    std::size_t feedbackPerUserADay = 50;
    std::size_t friendRequestsPerUserADay = 200;
    // The bytes of each stored text a person types, far above what the client lets them type
    // (a nickname of 16 UTF-16 units, a name of 16 Chinese characters or 32 letters, a relation of
    // 16 characters, a device token of 64 or 200 hex digits, a hash of 32 hex digits), so that the
    // client's own use is never refused: longer ones are refused with the request's code for a
    // refused value and nothing is stored.
    std::size_t maxNameBytes = 256;        // a nickname, a full name, a guardian's relation
    std::size_t maxDeviceTokenBytes = 512; // the push service's device token
    std::size_t maxDeviceFieldBytes = 128; // the device id, the system and client versions, the model
    std::size_t maxHashBytes = 128;        // a chat message's and a feedback's "hash"
    // Device rows ("/app/putToken", "/pushVersion") added within a day: by one address without
    // a session, by one user with one. A row of a device id and user already kept is replaced
    // and adds none.
    std::size_t deviceRowsPerAddressADay = 1000;
    std::size_t deviceRowsPerUserADay = 20;
    // Wrong SMS codes from one address, across numbers, that lock the address (a number locks
    // at loginMaxFailures of its own): far above the typos of the families behind one school's
    // address.
    int smsCodeAddressMaxFailures = 50;
    // PBKDF2 rounds of the password records: each log-in pays them once, so they slow
    // guessing without slowing the tests that start many stand-ins.
    int passwordHashIterations = 20000;
    std::int64_t sessionLifetimeSeconds = 7 * 24 * 3600;
    // Live sessions one user keeps (a log-in past it ends the oldest), far above the phones
    // one person logs in from.
    std::size_t sessionsPerUser = 64;
    // Wrong passwords in a row that lock an account, and for how long.
    int loginMaxFailures = 5;
    int loginLockSeconds = 300;
    // The time the locks, the SMS codes and the bounds on sending and posting run on; only a
    // test gives another than the steady clock.
    LimitClock now = std::chrono::steady_clock::now;
    // HTTP: time for a request head after connecting (the TLS handshake included: a client is
    // given as long as it gives itself, so a slow phone or a loaded machine is not cut off
    // mid-handshake; waiting connections are capped, not timed, against floods), time between
    // two requests on one connection, connections waiting at once per listener. A body is read
    // before a worker takes its request, so that no slow body holds a worker: it has
    // httpBodySeconds, and from then on must have come at httpBodyLeastBytesPerSecond at least
    // since its head (a phone's slow upload keeps it), and never more than httpBodyMostSeconds in
    // all; one address sends at most httpBodiesPerAddress bodies at once per listener (past it the
    // one sending longest is closed).
    int httpHeadSeconds = 60;
    int httpKeepAliveSeconds = 5;
    int httpBodySeconds = 30;
    std::size_t httpBodyLeastBytesPerSecond = 4096;
    int httpBodyMostSeconds = 3600;
    std::size_t httpBodiesPerAddress = 8;
    std::size_t httpMaxWaiting = 256;
    // Long connection: time to authenticate, heartbeat period (three missed drop the
    // connection), connections at once.
    int socketAuthenticationSeconds = 10;
    int socketHeartbeatSeconds = 10;
    std::size_t socketMaxConnections = 4096;

    // Reads a configuration file; fields left out keep their defaults.
    static core::Result<Settings> load(const std::string& path);
    static core::Result<Settings> fromValue(const foundation::Value& doc, const std::string& source);

    // "--config FILE" (else the default file when it exists), "--data-dir DIR", "--port-base N".
    static core::Result<Settings> fromArguments(const std::vector<std::string>& args,
                                                const std::string& defaultConfigPath);
    // security, http, file, socket, admin = base .. base+4; base 0 picks free ports.
    void setPortBase(int base);
};

} // namespace standin
