#include "common/requests/HttpManager.h"

#include "common/session/AppConfig.h"

namespace school {

namespace {
std::shared_ptr<net::HttpClient>& storage() {
    static std::shared_ptr<net::HttpClient> client;
    return client;
}
} // namespace

std::shared_ptr<net::HttpClient> HttpManager::shared() {
    auto& client = storage();
    if (!client) {
        client = std::make_shared<net::HttpClient>(core::RunLoop::current());
        client->configure(AppConfig::current());
    }
    return client;
}

void HttpManager::setClientForTesting(std::shared_ptr<net::HttpClient> client) {
    storage() = std::move(client);
}

}  // namespace school
