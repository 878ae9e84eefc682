#pragma once

#include <mutex>
#include <string>

namespace standin {

struct RouteContext;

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

// The API server's endpoints under "/v2" (version check, device token, guide pages, banners),
// the guide-page archives, the banner pictures, the service's own web pages and the update page.
class ApiRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin
