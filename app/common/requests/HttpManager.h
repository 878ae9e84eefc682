#pragma once

#include "platform/net/HttpTransport.h"

#include <memory>

namespace school {

// The app's one HTTP transport (the environment's): an HTTP client made on first use on the
// current run loop, trusting the configured CA files beside the system store, or what a test
// put in its place. Every request of the app goes through it.
class HttpManager {
public:
    HttpManager() = delete;

    static std::shared_ptr<net::HttpTransport> shared();
};

} // namespace school
