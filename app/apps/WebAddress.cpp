/*
 * Splits an address into its scheme, its authority and its path by searching for characters, with
 * no decoding, and strips a fragment.
 */
#include "apps/WebAddress.h"

namespace school {

WebAddress WebAddress::of(const std::string& url) {
    WebAddress parts;
    const auto colon = url.find(':');
    if (colon == std::string::npos) return parts;
    parts.scheme = url.substr(0, colon);
    if (url.compare(colon, 3, "://") != 0) return parts;
    const auto start = colon + 3;
    const auto end = url.find_first_of("/?#", start);
    parts.authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos && url[end] == '/') {
        const auto pathEnd = url.find_first_of("?#", end);
        parts.path = url.substr(end, pathEnd == std::string::npos ? std::string::npos : pathEnd - end);
    }
    return parts;
}

std::string WebAddress::withoutFragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

} // namespace school
