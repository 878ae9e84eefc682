/*
 * Case-insensitive header lookup and merging, and the Basic authorization field, over plain
 * vectors of name and value pairs.
 */
#include "platform/net/HttpRequest.h"

#include "platform/foundation/Base64.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {
bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // Names of different length never match. Each char is cast to unsigned char first, so
        // bytes above 127 are valid tolower input.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

HttpHeader basicAuthorization(std::string_view user, std::string_view password) {
    std::string credentials;
    credentials.reserve(user.size() + 1 + password.size());
    credentials.append(user).append(":").append(password);
    return {"Authorization", "Basic " + foundation::base64::encode(credentials)};
}

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

// Every base field whose name matches an override is erased, duplicates included, and the
// overrides are then appended in their own order. Example: base {Accept: a, accept: b} with
// overrides {ACCEPT: c} gives {ACCEPT: c}.
HttpHeaders mergedHeaders(HttpHeaders base, const HttpHeaders& overrides) {
    for (const auto& header : overrides) {
        std::erase_if(base, [&](const HttpHeader& h) { return sameName(h.first, header.first); });
    }
    base.insert(base.end(), overrides.begin(), overrides.end());
    return base;
}

} // namespace net
