#pragma once

#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class Store;

// What "/app/version" answers; the admin changes it while the stand-in runs.
class VersionCheck {
public:
    VersionCheck(int status, std::string url) : m_status(status), m_url(std::move(url)) {}
    void set(int status, std::string url);
    void setStatus(int status);
    std::pair<int, std::string> get();

private:
    std::mutex m_mutex;
    int m_status;
    std::string m_url;
};

// The API server's endpoints under "/v2" (version check, device token, guide pages), the
// guide-page archives and the update page.
class ApiRoutes {
public:
    // baseUrl: "http://host:port" of this listener as clients reach it, for the archive addresses.
    static void mount(httplib::Server& server, Store& store, Faults& faults, VersionCheck& version,
                      const std::string& baseUrl);
};

} // namespace standin
