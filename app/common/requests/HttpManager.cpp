/*
 * Hands out the environment's HTTP transport, so a test's replacement reaches every request.
 */
#include "common/requests/HttpManager.h"

#include "common/environment/AppEnvironment.h"

namespace school {

std::shared_ptr<net::HttpTransport> HttpManager::shared() {
    return AppEnvironment::current().httpTransport();
}

} // namespace school
