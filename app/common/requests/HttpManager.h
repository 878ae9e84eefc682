#pragma once

#include "platform/net/HttpClient.h"

#include <memory>

namespace school {

// The app's one HTTP client, made on first use on the current run loop and trusting the
// configured CA files beside the system store. Every request of the app goes through it.
class HttpManager {
public:
    HttpManager() = delete;

    static std::shared_ptr<net::HttpClient> shared();

    // Tests: the client to hand out (null drops it; the next shared() makes a new one).
    static void setClientForTesting(std::shared_ptr<net::HttpClient> client);
    static void resetForTesting() { setClientForTesting(nullptr); }
};

}  // namespace school
