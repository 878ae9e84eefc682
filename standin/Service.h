#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"
#include "standin/ApiRoutes.h"
#include "standin/Certificates.h"
#include "standin/Faults.h"
#include "standin/Settings.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace standin {

class HttpListener;
class LoginThrottle;
class RateLimit;
class SmsOutbox;
class LongConnectionAdmin;
class Notices;
class SocketThread;
class Store;
struct RouteContext;

// The whole stand-in in one object: the certificates, the seeded store, the four HTTP
// listeners (security over HTTPS, API and web pages, files, admin) and the long connection.
// start() returns once every listener accepts connections; stop() (or the destructor)
// closes them all and waits for their threads.
class Service {
public:
    explicit Service(Settings settings);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    core::Status start();
    void stop();

    // The bound ports (the chosen ones when the settings asked for port 0).
    const Ports& ports() const { return m_ports; }
    const Settings& settings() const { return m_settings; }
    const CertificateFiles& certificates() const { return m_certificates; }
    const std::string& adminToken() const { return m_adminToken; }
    Store& store() { return *m_store; }
    LongConnectionAdmin* longConnection();

    // "standin ready security=... http=... file=... socket=... admin=..."
    std::string readyLine() const;
    // The client's configuration for this stand-in (also written to <data>/client.json).
    foundation::Value clientConfig() const;
    std::string clientConfigPath() const { return m_settings.dataDir + "/client.json"; }
    // The host clients use: the bind address, or loopback when it binds every interface.
    std::string host() const;
    // "http://host:port" of the web-page server and of the file server (with its "/").
    std::string webServer() const;
    std::string fileServer() const;
    // The listeners, for tests and the fuzz target that serve raw requests.
    HttpListener& securityListener() { return *m_security; }
    HttpListener& httpListener() { return *m_http; }
    HttpListener& fileListener() { return *m_files; }

private:
    core::Status prepareAdminToken();
    core::Status bindAll();
    core::Status writeClientConfig() const;

    Settings m_settings;
    Ports m_ports;
    CertificateFiles m_certificates;
    std::string m_adminToken;
    std::unique_ptr<Store> m_store;
    Faults m_faults;
    std::unique_ptr<VersionCheck> m_version;
    std::unique_ptr<Notices> m_notices;
    std::unique_ptr<LoginThrottle> m_passwordThrottle;
    std::unique_ptr<LoginThrottle> m_codeThrottle;
    std::unique_ptr<LoginThrottle> m_smsCodeThrottle;
    std::unique_ptr<SmsOutbox> m_sms;
    std::unique_ptr<RateLimit> m_circleAdditions;
    std::unique_ptr<RateLimit> m_uploadBytes;
    std::unique_ptr<RateLimit> m_feedback;
    std::unique_ptr<RateLimit> m_friendRequests;
    std::unique_ptr<RateLimit> m_deviceRowsOfAddresses;
    std::unique_ptr<RateLimit> m_deviceRowsOfUsers;
    // The limits' clock: the settings' own, moved forward by the admin interface.
    std::unique_ptr<MovableClock> m_clock;
    std::unique_ptr<HttpListener> m_security;
    std::unique_ptr<HttpListener> m_http;
    std::unique_ptr<HttpListener> m_files;
    std::unique_ptr<HttpListener> m_admin;
    std::unique_ptr<SocketThread> m_socket;
    // What the route groups' handlers use; it outlives the listeners' threads.
    std::unique_ptr<RouteContext> m_routes;
    std::vector<std::thread> m_threads;
    bool m_started = false;
};

} // namespace standin
