#include "common/session/AppConfig.h"

#include "platform/core/Log.h"

namespace school {

namespace {
foundation::Config& storage() {
    static foundation::Config config;
    return config;
}
} // namespace

const foundation::Config& AppConfig::current() { return storage(); }

void AppConfig::set(foundation::Config config) {
    // The pass phrase is a secret of the wire: never let it reach a log line.
    core::Log::addSecret(config.socketPassPhrase);
    storage() = std::move(config);
}

}  // namespace school
