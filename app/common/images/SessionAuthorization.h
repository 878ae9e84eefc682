#pragma once

#include <optional>
#include <string>

namespace school {

// The session's HTTP Basic credentials: user name "ssid", the session id as password.
// Pictures, uploads and voice downloads of the file server carry them.

// "Basic " + Base64("ssid:" + session id), read from the session at this moment; nothing
// while there is no session id.
std::optional<std::string> sessionBasicAuthorization();

// The same, but only for an address on the file server's origin (scheme, host and port of
// AppConfig::fileServer()): the session id goes to no other host.
std::optional<std::string> sessionBasicAuthorizationForURL(const std::string& url);

// Whether url is on the file server's origin. Addresses with user information in them
// ("http://a@b/") never are.
bool isFileServerURL(const std::string& url);

// Whether url is on one of the service's own configured origins (the security, API, circle,
// file and web servers), by the same reading of the address.
bool isServiceURL(const std::string& url);

} // namespace school
