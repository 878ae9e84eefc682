#include "standin/Service.h"

#include "platform/core/Log.h"
#include "platform/foundation/Json.h"
#include "standin/CodePictures.h"
#include "standin/HttpListener.h"
#include "standin/JsonRoutes.h"
#include "standin/LoginThrottle.h"
#include "standin/Notices.h"
#include "standin/RateLimit.h"
#include "standin/RouteContext.h"
#include "standin/Seeder.h"
#include "standin/SmsOutbox.h"
#include "standin/SocketThread.h"
#include "standin/Store.h"
#include "standin/StoreDirectory.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <sstream>
#include <unistd.h>

namespace standin {

using foundation::Value;

namespace {

// The admin interface never listens beyond loopback, whatever the other listeners do.
constexpr const char* kAdminAddress = "127.0.0.1";
// Posts and comments together: more than anyone types, far less than a script stores.
constexpr std::size_t kCircleAdditionsAMinute = 10;

// Port 0 asks the library for any free port and returns the chosen one, where a result of zero or
// less counts as failure. A nonzero port is bound as given and returned unchanged.
core::Result<int> bindServer(httplib::Server& server, const std::string& address, int port,
                             const char* name) {
    if (port == 0) {
        const int chosen = server.bind_to_any_port(address);
        if (chosen <= 0)
            return core::makeError(std::string("cannot listen for the ") + name + " server on " + address);
        return chosen;
    }
    if (!server.bind_to_port(address, port))
        return core::makeError(std::string("cannot listen for the ") + name + " server on " + address + ":" +
                               std::to_string(port));
    return port;
}

// Readers see either the old file or the complete new one, because the text goes to path + ".tmp"
// first and is then renamed over path. On any failure the temporary file is removed and the file
// at path is left untouched.
core::Status writeFileAtomically(const std::string& path, const std::string& text, mode_t mode) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return core::makeError(tmp + ": cannot create");
    // One write call must take every byte; a short write counts as failure and is not retried.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return core::makeError(path + ": cannot write");
    }
    return {};
}

} // namespace

// m_ports starts as a copy of the configured ports, and bindAll and start overwrite any zeros with
// the bound ports.
Service::Service(Settings settings) : m_settings(std::move(settings)), m_ports(m_settings.ports) {}

Service::~Service() {
    stop();
}

// Null before start has created the socket thread, and null again after stop.
LongConnectionAdmin* Service::longConnection() {
    return m_socket ? m_socket->admin() : nullptr;
}

std::string Service::host() const {
    const std::string& a = m_settings.bindAddress;
    return (a == "0.0.0.0" || a == "::" || a.empty()) ? "127.0.0.1" : a;
}

// A configured token wins and is never written to disk. Otherwise the first line of the
// admin-token file is reused if it has at least 16 characters. A missing or shorter token is
// replaced by Store::randomHex(16), saved with mode 0600. If that write fails, m_adminToken is
// already set but the error is returned.
core::Status Service::prepareAdminToken() {
    if (!m_settings.adminToken.empty()) {
        m_adminToken = m_settings.adminToken;
        return {};
    }
    // Made once per data folder, readable by its owner only.
    const std::string path = m_settings.dataDir + "/admin-token";
    std::ifstream in(path);
    std::string token;
    if (in && std::getline(in, token) && token.size() >= 16) {
        m_adminToken = token;
        return {};
    }
    m_adminToken = Store::randomHex(16);
    return writeFileAtomically(path, m_adminToken + "\n", 0600);
}

core::Status Service::start() {
    // A second call while running succeeds without doing anything.
    if (m_started) return {};
    std::error_code ec;
    std::filesystem::create_directories(m_settings.dataDir, ec);
    if (ec) return core::makeError(m_settings.dataDir + ": " + ec.message());
    // Session ids, password records and keys live here: the owner's alone.
    std::filesystem::permissions(m_settings.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    if (ec) return core::makeError(m_settings.dataDir + ": " + ec.message());

    auto certs = Certificates::ensure(m_settings.dataDir);
    if (!certs) return certs.error();
    m_certificates = certs.value();

    StoreOptions storeOptions;
    storeOptions.passwordHashIterations = m_settings.passwordHashIterations;
    storeOptions.sessionLifetimeSeconds = m_settings.sessionLifetimeSeconds;
    storeOptions.sessionsPerUser = m_settings.sessionsPerUser;
    auto store = Store::open(m_settings.dataDir, storeOptions);
    if (!store) return store.error();
    m_store = std::move(store.value());
    if (auto s = Seeder::seedIfEmpty(*m_store, m_settings.fixturePath); !s) return s;
    if (auto s = CodePictures::write(*m_store); !s) return s;
    if (auto s = prepareAdminToken(); !s) return s;

    // The RouteContext below dereferences the listeners that bindAll creates. Earlier failures
    // skip stop() because nothing is running yet.
    if (auto s = bindAll(); !s) {
        stop();
        return s;
    }

    m_clock = std::make_unique<MovableClock>(m_settings.now);
    // The socket, every throttle and every rate limit get this same function from m_clock, so they
    // all read one time source. m_clock must therefore outlive them.
    const LimitClock now = m_clock->function();

    LongConnectionOptions socketOptions;
    socketOptions.address = m_settings.bindAddress;
    socketOptions.port = static_cast<std::uint16_t>(m_settings.ports.socket);
    socketOptions.passPhrase = m_settings.socketPassPhrase;
    socketOptions.authenticationDeadline = core::seconds(m_settings.socketAuthenticationSeconds);
    socketOptions.heartbeatPeriod = core::seconds(m_settings.socketHeartbeatSeconds);
    socketOptions.maxConnections = m_settings.socketMaxConnections;
    socketOptions.chatMessagesPerMinute = m_settings.chatMessagesPerUserAMinute;
    socketOptions.maxHashBytes = m_settings.maxHashBytes;
    socketOptions.now = now;
    m_socket = std::make_unique<SocketThread>();
    // The socket thread reads the same store as the HTTP routes. On failure it is reset before
    // stop(), so stop() does not call stop on a thread that never started.
    if (auto s = m_socket->start(std::make_shared<StoreDirectory>(*m_store), std::move(socketOptions)); !s) {
        m_socket.reset();
        stop();
        return core::makeError("cannot start the long connection: " + s.error().message);
    }
    // Replaces a configured zero with the real port, which clientConfig and readyLine report.
    m_ports.socket = m_socket->port();

    m_version = std::make_unique<VersionCheck>(
        m_settings.versionStatus, m_settings.versionUrl.empty()
                                      ? "http://" + host() + ":" + std::to_string(m_ports.http) + "/update"
                                      : m_settings.versionUrl);
    m_notices = std::make_unique<Notices>(*m_store, webServer());
    const auto lockTime = std::chrono::seconds(m_settings.loginLockSeconds);
    // Separate throttles keep password, code and SMS-code failures in separate counts, with the
    // same failure limit and lock time for each.
    m_passwordThrottle = std::make_unique<LoginThrottle>(m_settings.loginMaxFailures, lockTime, now);
    m_codeThrottle = std::make_unique<LoginThrottle>(m_settings.loginMaxFailures, lockTime, now);
    m_smsCodeThrottle = std::make_unique<LoginThrottle>(m_settings.loginMaxFailures, lockTime, now);
    // A number locks at its own run of wrong codes; the address they came from only at a run
    // across numbers that the families behind one school's address do not reach.
    m_smsCodeThrottle->setMaxFailures("address ", m_settings.smsCodeAddressMaxFailures);
    m_sms = std::make_unique<SmsOutbox>(now);
    m_circleAdditions = std::make_unique<RateLimit>(
        std::vector<RateLimit::Window>{{kCircleAdditionsAMinute, std::chrono::minutes(1)}}, now);
    // Each limiter built here has a single 24-hour window with a budget of `most`.
    const auto aDay = [&](std::size_t most) {
        return std::make_unique<RateLimit>(std::vector<RateLimit::Window>{{most, std::chrono::hours(24)}},
                                           now);
    };
    m_uploadBytes = aDay(m_settings.uploadBytesPerUserADay);
    m_feedback = aDay(m_settings.feedbackPerUserADay);
    m_friendRequests = aDay(m_settings.friendRequestsPerUserADay);
    m_deviceRowsOfAddresses = aDay(m_settings.deviceRowsPerAddressADay);
    m_deviceRowsOfUsers = aDay(m_settings.deviceRowsPerUserADay);
    // RouteContext holds references and a pointer. stop() does not reset the objects behind them,
    // so they stay valid while m_routes exists.
    m_routes.reset(new RouteContext{*m_security,
                                    *m_http,
                                    *m_files,
                                    *m_admin,
                                    *m_store,
                                    m_faults,
                                    *m_version,
                                    *m_notices,
                                    *m_passwordThrottle,
                                    *m_codeThrottle,
                                    *m_smsCodeThrottle,
                                    *m_sms,
                                    *m_circleAdditions,
                                    *m_uploadBytes,
                                    *m_feedback,
                                    *m_friendRequests,
                                    *m_clock,
                                    longConnection(),
                                    m_adminToken,
                                    webServer(),
                                    fileServer(),
                                    m_settings,
                                    *m_deviceRowsOfAddresses,
                                    *m_deviceRowsOfUsers});
    mountRouteGroups(*m_routes);

    // Each listener runs its accept loop on its own thread; binding already happened in bindAll.
    for (HttpListener* server : {m_security.get(), m_http.get(), m_files.get(), m_admin.get()})
        m_threads.emplace_back([server] { server->listen_after_bind(); });
    // The listeners accept connections since they were bound; waiting for their loops
    // makes stop() right after start() safe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wait is capped at ten seconds in total, and a listener still not running then is not
    // reported as an error.
    for (HttpListener* server : {m_security.get(), m_http.get(), m_files.get(), m_admin.get()})
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    m_started = true;

    // Written last, once every port is known. If the write fails, everything started above is
    // stopped again.
    if (auto s = writeClientConfig(); !s) {
        stop();
        return s;
    }
    return {};
}

core::Status Service::bindAll() {
    // Only the security listener uses TLS.
    auto tls = HttpListener::tlsContext(m_certificates.serverCert, m_certificates.serverKey);
    if (!tls) return tls.error();
    // Every listener shares these limits except its name, body size and worker count. The cap on
    // bodies in flight reuses the waiting-connection limit.
    auto limits = [this](const char* name, std::size_t maxBody, std::size_t workers) {
        HttpLimits l;
        l.name = name;
        l.maxBodyBytes = maxBody;
        // Enough workers that a delayed answer (an admin fault) does not hold up the others.
        l.workers = workers;
        l.maxWaiting = m_settings.httpMaxWaiting;
        l.headTimeout = std::chrono::seconds(m_settings.httpHeadSeconds);
        l.keepAliveTimeout = std::chrono::seconds(m_settings.httpKeepAliveSeconds);
        l.bodyTimeout = std::chrono::seconds(m_settings.httpBodySeconds);
        l.bodyLeastBytesPerSecond = m_settings.httpBodyLeastBytesPerSecond;
        l.bodyMostTime = std::chrono::seconds(m_settings.httpBodyMostSeconds);
        l.maxBodiesPerAddress = m_settings.httpBodiesPerAddress;
        l.maxBodies = m_settings.httpMaxWaiting;
        return l;
    };
    m_security =
        std::make_unique<HttpListener>(limits("security", m_settings.maxJsonBodyBytes, 8), tls.value());
    m_http = std::make_unique<HttpListener>(limits("http", m_settings.maxJsonBodyBytes, 8));
    m_files = std::make_unique<HttpListener>(limits("file", m_settings.maxUploadBytes, 8));
    // The admin listener gets two workers; the others get eight.
    m_admin = std::make_unique<HttpListener>(limits("admin", m_settings.maxJsonBodyBytes, 2));

    struct Listener {
        HttpListener* server;
        const char* name;
        std::string address;
        int* port;
    };
    const Listener listeners[] = {
        {m_security.get(), "security", m_settings.bindAddress, &m_ports.security},
        {m_http.get(), "http", m_settings.bindAddress, &m_ports.http},
        {m_files.get(), "file", m_settings.bindAddress, &m_ports.file},
        {m_admin.get(), "admin", kAdminAddress, &m_ports.admin},
    };
    for (const auto& l : listeners) {
        // Small answers leave at once instead of waiting for the peer's delayed acknowledgement.
        l.server->set_tcp_nodelay(true);
        // Common handlers go on before binding, so the first accepted connection already has them.
        JsonRoutes::installCommonHandlers(*l.server, l.name);
        auto port = bindServer(*l.server, l.address, *l.port, l.name);
        if (!port) return port.error();
        *l.port = port.value();
        l.server->widenBacklog();
    }
    return {};
}

// Calling stop more than once is harmless: null listeners are skipped, the thread list is cleared
// and the socket pointer is reset, which is why the destructor can call it even when start never
// ran. m_faults is shut down before the listeners stop and their threads are joined. The store,
// throttles and routes are kept.
void Service::stop() {
    m_faults.shutdown();
    for (HttpListener* server : {m_security.get(), m_http.get(), m_files.get(), m_admin.get()})
        if (server) server->stop();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
    if (m_socket) m_socket->stop();
    m_socket.reset();
    m_started = false;
}

std::string Service::webServer() const {
    return "http://" + host() + ":" + std::to_string(m_ports.http);
}

std::string Service::fileServer() const {
    return "http://" + host() + ":" + std::to_string(m_ports.file) + "/";
}

// Reports the bound ports, for example "standin ready security=8443 http=8080 file=8081
// socket=9000 admin=8090 data=…".
std::string Service::readyLine() const {
    std::ostringstream ss;
    ss << "standin ready security=" << m_ports.security << " http=" << m_ports.http
       << " file=" << m_ports.file << " socket=" << m_ports.socket << " admin=" << m_ports.admin
       << " data=" << m_settings.dataDir;
    return ss.str();
}

Value Service::clientConfig() const {
    const std::string h = host();
    std::error_code ec;
    const std::string ca = std::filesystem::absolute(m_certificates.caCert, ec).string();
    // apiServer and circleServer name the same listener under /v2. caFiles holds the absolute CA
    // path, or the stored path if absolute() fails.
    return Value::object({
        {"securityServer", "https://" + h + ":" + std::to_string(m_ports.security) + "/v2"},
        {"apiServer", "http://" + h + ":" + std::to_string(m_ports.http) + "/v2"},
        {"circleServer", "http://" + h + ":" + std::to_string(m_ports.http) + "/v2"},
        {"fileServer", fileServer()},
        {"webServer", webServer()},
        // Web applications over https are served by the security server's listener.
        {"openPlatform", "https://" + h + ":" + std::to_string(m_ports.security)},
        {"socketHost", h},
        {"socketPort", m_ports.socket},
        {"socketPassPhrase", m_settings.socketPassPhrase},
        {"caFiles", Value::array({ec ? m_certificates.caCert : ca})},
    });
}

core::Status Service::writeClientConfig() const {
    // A failure to produce the JSON text is returned unchanged, and no file is written.
    auto text = foundation::json::write(clientConfig(), foundation::json::Style::Pretty);
    if (!text) return text.error();
    // It carries the socket pass phrase: owner only.
    return writeFileAtomically(clientConfigPath(), *text + "\n", 0600);
}

} // namespace standin
