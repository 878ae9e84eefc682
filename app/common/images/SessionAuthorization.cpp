/*
 * Decides which addresses may carry the session's Basic credentials. Each address is read down to
 * its origin (scheme, lowercase host, port with the scheme's default filled in), and that origin
 * is compared with the configured servers. Only a file-server origin gets the credentials, which
 * are built afresh from the current session on each call.
 */
#include "common/images/SessionAuthorization.h"

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <string_view>

namespace school {

namespace {

struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const Origin&) const = default;
};

// scheme://host[:port] of an http or https address; nothing for anything else, for an
// authority with user information, and for a malformed port.
std::optional<Origin> originOf(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    Origin origin;
    origin.scheme = foundation::text::asciiLowercase(url.substr(0, schemeEnd));
    if (origin.scheme == "http") {
        origin.port = 80;
    } else if (origin.scheme == "https") {
        origin.port = 443;
    } else {
        return std::nullopt;
    }
    std::string_view authority = url.substr(schemeEnd + 3);
    // The authority ends at the first path, query or fragment sign. The character check that
    // follows makes the whole address unmatched if it holds spaces, control bytes, backslashes or
    // "@".
    authority = authority.substr(0, authority.find_first_of("/?#"));
    for (char c : authority) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '@' || c == '\\' || u <= 0x20 || u == 0x7F) return std::nullopt;
    }
    std::string_view host = authority;
    std::string_view port;
    // A bracketed IPv6 host keeps its brackets, and only ":port" may follow the closing bracket.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    origin.host = foundation::text::asciiLowercase(host);
    if (!port.empty()) {
        // At most five digits keeps stoi within int range. A port of 0 or anything above 65535 is
        // refused.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        origin.port = std::stoi(std::string(port));
        if (origin.port == 0 || origin.port > 65535) return std::nullopt;
    }
    return origin;
}

} // namespace

std::optional<std::string> sessionBasicAuthorization() {
    const std::string ssid = Util::getCurrentUserInfo()->ssid();
    if (ssid.empty()) return std::nullopt;
    return "Basic " + foundation::base64::encode("ssid:" + ssid);
}

bool isFileServerURL(const std::string& url) {
    const auto target = originOf(url);
    const auto fileServer = originOf(AppConfig::fileServer());
    return target && fileServer && *target == *fileServer;
}

bool isServiceURL(const std::string& url) {
    const auto target = originOf(url);
    if (!target) return false;
    const auto& config = AppConfig::current();
    // A configured server that does not read as an origin is skipped, and the loop goes on to the
    // next one.
    for (const std::string* server : {&config.securityServer, &config.apiServer, &config.circleServer,
                                      &config.fileServer, &config.webServer})
        if (const auto origin = originOf(*server); origin && *origin == *target) return true;
    return false;
}

std::optional<std::string> sessionBasicAuthorizationForURL(const std::string& url) {
    if (!isFileServerURL(url)) return std::nullopt;
    return sessionBasicAuthorization();
}

} // namespace school
