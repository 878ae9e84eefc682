#include "common/session/AppEntryURL.h"

namespace school {

std::string AppEntryURL::make(const std::string& openUrl, const std::string& ssid) {
    if (openUrl.empty()) return openUrl;
    const auto equals = openUrl.find('=');
    if (equals == std::string::npos) return openUrl + "=" + ssid;
    // The parameter's old value (a stale session id) ends at the next parameter or fragment.
    const auto valueEnd = openUrl.find_first_of("&#", equals + 1);
    std::string url = openUrl.substr(0, equals + 1) + ssid;
    if (valueEnd != std::string::npos) url += openUrl.substr(valueEnd);
    return url;
}

std::string AppEntryURL::base(const std::string& openUrl) {
    return openUrl.substr(0, openUrl.find('='));
}

} // namespace school
