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
class Store;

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

// Failures a handler returns: bad input is answered 400, anything else 500.
core::Error badInput(std::string message);
core::Error serverFailure(std::string message);

// Registers JSON POST endpoints on a listener: the body is parsed as a JSON object, the
// admin's faults for the path are applied, session ids are checked, and every failure
// becomes an answer with the endpoint's result key, never a crash.
class JsonRoutes {
public:
    using Handler = std::function<core::Result<foundation::Value>(const foundation::Value& body)>;
    struct Caller {
        std::int64_t uid = 0;
        std::string ssid;
    };
    using SessionHandler =
        std::function<core::Result<foundation::Value>(const foundation::Value& body, const Caller& caller)>;

    JsonRoutes(httplib::Server& server, Faults& faults, Store& store)
        : m_server(server), m_faults(faults), m_store(store) {}

    // needsBody false: the body is not read (requests that carry none).
    void post(const std::string& path, ResultCodes codes, Handler handler, bool needsBody = true);
    // The body's "ssid" must name a valid session; a missing or unknown one gets the
    // endpoint's invalid-session code.
    void postWithSession(const std::string& path, ResultCodes codes, SessionHandler handler);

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

    // The handlers outlive this registrar: they hold the listener's faults and store, never it.

    httplib::Server& m_server;
    Faults& m_faults;
    Store& m_store;
};

} // namespace standin
