#pragma once

#include <memory>

namespace net {
class HttpTransport;
}

namespace school {

// Gives the view layer's web views their http(s) pages through the app's HTTP client, so
// that the view layer itself needs no network library. The program installs it once; the
// client is held weakly, and a load after it has gone fails.
class WebLoading {
public:
    WebLoading() = delete;

    static void install(const std::shared_ptr<net::HttpTransport>& transport);
    static void uninstall();
};

} // namespace school
