#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace standin {

class Faults;
struct RouteContext;

// How one endpoint reports its result: the answer key ("err", "state" or "status") and the
// values it gives for bad input, an invalid session and a failure of the stand-in itself.
struct ResultCodes {
    std::string key = "err";
    int badInput = 90;
    int invalidSession = 30;
    int serverError = 99;
};

// True when the JSON text nests arrays and objects no deeper than maxDepth. Checked before
// parsing, so that a hostile body cannot exhaust the stack of a worker.
bool nestingWithin(std::string_view json, int maxDepth);

// Failures a handler returns. A request that is not the endpoint's (a member missing or of
// the wrong type) is malformed and answered 400; a well-formed request whose values are
// refused, and a failure of the stand-in itself, are answered 200 with the endpoint's code for
// bad input or for a failure, which the client reads.
core::Error badInput(std::string message);
core::Error refusedInput(std::string message);
core::Error serverFailure(std::string message);

// One request as a handler sees it.
struct Call {
    const RouteContext& context;
    const foundation::Value& body;
    // The session's user and id (routes with a session), else 0 and empty.
    std::int64_t uid = 0;
    std::string ssid;
    // The peer's address, for limits by address.
    std::string address;
};

// The keys a call's limits and locks go by: its peer's address, its session's user.
inline std::string addressKey(const Call& call) {
    return "address " + call.address;
}
inline std::string userKey(std::int64_t uid) {
    return "user " + std::to_string(uid);
}
inline std::string userKey(const Call& call) {
    return userKey(call.uid);
}

// Registers JSON POST endpoints on a listener: the body is parsed as a JSON object, the
// admin's faults for the path are applied, session ids are checked, and every failure
// becomes an answer with the endpoint's result key, never a crash.
class JsonRoutes {
public:
    using Handler = std::function<core::Result<foundation::Value>(const Call& call)>;

    JsonRoutes(const RouteContext& context, httplib::Server& server) : m_context(context), m_server(server) {}

    // needsBody false: the body is not read (requests that carry none).
    void post(const std::string& path, ResultCodes codes, Handler handler, bool needsBody = true);
    // The body's "ssid" must name a valid session; a missing or unknown one gets the
    // endpoint's invalid-session code.
    void postWithSession(const std::string& path, ResultCodes codes, Handler handler);

    // Error answers, exceptions and request logging for a whole listener.
    static void installCommonHandlers(httplib::Server& server, const std::string& name);
    static void answer(httplib::Response& res, const foundation::Value& body, int status = 200);
    static void answerCode(httplib::Response& res, const ResultCodes& codes, int code, int status,
                           const std::string& message = {});

    // Applies a pending fault; true when the fault has answered the request.
    static bool applyFault(Faults& faults, const std::string& path, const ResultCodes& codes,
                           httplib::Response& res);

private:
    static void finish(httplib::Response& res, const ResultCodes& codes,
                       const core::Result<foundation::Value>& result);

    // The handlers outlive this registrar: they hold the context, never it.
    const RouteContext& m_context;
    httplib::Server& m_server;
};

} // namespace standin
