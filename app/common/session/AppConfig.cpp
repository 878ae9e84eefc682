#include "common/session/AppConfig.h"

#include "common/environment/AppEnvironment.h"

namespace school {

const foundation::Config& AppConfig::current() {
    return AppEnvironment::current().config();
}

void AppConfig::set(foundation::Config config) {
    AppEnvironment::current().setConfig(std::move(config));
}

} // namespace school
