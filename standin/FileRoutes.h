#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

namespace standin {

struct RouteContext;
class Store;

// The file server: multipart uploads to "/upload" and downloads by key, both under the
// session's Basic credentials (user name "ssid", the session id as password).
//
// A voice file is fetched twice by the client: once with the credentials, keeping only the
// final address, then from that address without them. So a voice download is answered with
// a redirection to a short-lived address of its own ("/shared/<token>") that needs none.
class FileRoutes {
public:
    static void mount(const RouteContext& context);
    // The user of the request's session Basic credentials, when they name a valid session.
    static std::optional<std::int64_t> authorizedUser(const httplib::Request& req, Store& store);
};

} // namespace standin
