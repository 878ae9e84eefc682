#include "standin/JsonRoutes.h"

#include "platform/core/Log.h"
#include "platform/foundation/Json.h"
#include "standin/Faults.h"
#include "standin/HttpListener.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"

#include <httplib.h>

namespace standin {

using foundation::Value;

namespace {

// Error codes of the handlers' failures (HTTP statuses where they are answered as such).
constexpr int kBadInputStatus = 400;
// finish matches this code to answer refused input with status 200 and the endpoint's bad-input
// code; it only has to differ from the other two codes.
constexpr int kRefusedInput = 200;
constexpr int kServerFailureStatus = 500;

// Requests of the client nest a few levels; anything deeper is not one of them.
constexpr int kMaxNesting = 32;

core::Result<Value> parseObject(const std::string& body) {
    // The depth check runs before the parser, so a deeply nested body is refused before the parser
    // recurses into it.
    if (!nestingWithin(body, kMaxNesting)) return badInput("the body nests too deeply");
    auto doc = foundation::json::parse(body);
    if (!doc) return badInput("the body is not JSON");
    if (!doc->isDictionary()) return badInput("the body must be a JSON object");
    return std::move(doc.value());
}

} // namespace

// Only brackets outside strings are counted, and inside a string a backslash makes the next
// character inert. So in {"a":"[[\""} the depth peaks at 1. With maxDepth 32, the 33rd unclosed
// opener returns false at once, and each closer lowers the count.
bool nestingWithin(std::string_view json, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

core::Error badInput(std::string message) {
    return core::makeError(std::move(message), kBadInputStatus);
}
core::Error refusedInput(std::string message) {
    return core::makeError(std::move(message), kRefusedInput);
}
core::Error serverFailure(std::string message) {
    return core::makeError(std::move(message), kServerFailureStatus);
}

void JsonRoutes::answer(httplib::Response& res, const Value& body, int status) {
    auto text = foundation::json::write(body);
    res.status = status;
    // If writing the value fails, the status still stands and the body becomes an empty object.
    res.set_content(text ? *text : std::string("{}"), "application/json; charset=utf-8");
}

void JsonRoutes::answerCode(httplib::Response& res, const ResultCodes& codes, int code, int status,
                            const std::string& message) {
    Value body = Value::object({{codes.key, code}});
    if (!message.empty()) body.set("msg", message);
    answer(res, body, status);
}

bool JsonRoutes::applyFault(Faults& faults, const std::string& path, const ResultCodes& codes,
                            httplib::Response& res) {
    auto fault = faults.take(path);
    // An empty result from take means no fault applies and the route carries on normally.
    if (!fault) return false;
    // A fault's delay comes first, and if wait returns false the request is answered 503 instead.
    // A fault with only a delay returns false after waiting, so the request is then served as
    // usual.
    if (fault->delaySeconds > 0 && !faults.wait(fault->delaySeconds)) {
        answerCode(res, codes, codes.serverError, 503, "the stand-in is stopping");
        return true;
    }
    if (fault->drop) {
        // dropConnection is false off a listener's worker, and then a 503 answer stands in for the
        // drop.
        if (!HttpListener::dropConnection())
            answerCode(res, codes, codes.serverError, 503, "the connection could not be dropped");
        return true;
    }
    if (fault->code) {
        // The fault's code goes under the endpoint's result key with HTTP 200, as a real result
        // would.
        answerCode(res, codes, *fault->code, 200);
        return true;
    }
    return false;
}

void JsonRoutes::finish(httplib::Response& res, const ResultCodes& codes, const core::Result<Value>& result) {
    if (result) {
        answer(res, result.value());
    } else if (result.error().code == kBadInputStatus) {
        answerCode(res, codes, codes.badInput, kBadInputStatus, result.error().message);
    } else if (result.error().code == kRefusedInput) {
        answerCode(res, codes, codes.badInput, 200, result.error().message);
    } else {
        core::Log::line("standin: " + result.error().message);
        answerCode(res, codes, codes.serverError, 200, "the stand-in failed");
    }
}

void JsonRoutes::post(const std::string& path, ResultCodes codes, Handler handler, bool needsBody) {
    const RouteContext& context = m_context;
    // The lambda holds the context by reference and copies path, codes and handler, so it outlives
    // this registrar but not the RouteContext.
    m_server.Post(path, [&context, path, codes, handler, needsBody](const httplib::Request& req,
                                                                    httplib::Response& res) {
        if (applyFault(context.faults, path, codes, res)) return;
        // Without needsBody the body is never parsed, even if one was sent, and the handler sees
        // an empty object.
        auto body = needsBody ? parseObject(req.body) : core::Result<Value>(Value::object({}));
        if (!body) {
            finish(res, codes, body);
            return;
        }
        finish(res, codes, handler(Call{context, body.value(), 0, {}, req.remote_addr}));
    });
}

void JsonRoutes::postWithSession(const std::string& path, ResultCodes codes, Handler handler) {
    const RouteContext& context = m_context;
    m_server.Post(
        path, [&context, path, codes, handler](const httplib::Request& req, httplib::Response& res) {
            if (applyFault(context.faults, path, codes, res)) return;
            auto body = parseObject(req.body);
            if (!body) {
                finish(res, codes, body);
                return;
            }
            const Value& ssid = body.value()["ssid"];
            // A missing ssid passes this type check and is left to sessionUser to accept or
            // refuse.
            if (!ssid.isNil() && !ssid.isText()) {
                finish(res, codes, badInput("\"ssid\" must be a text"));
                return;
            }
            const auto uid = context.store.sessionUser(ssid.stringValue());
            if (!uid) {
                answerCode(res, codes, codes.invalidSession, 200, "the session is not valid");
                return;
            }
            finish(res, codes, handler(Call{context, body.value(), *uid, ssid.text(), req.remote_addr}));
        });
}

void JsonRoutes::installCommonHandlers(httplib::Server& server, const std::string& name) {
    // Errors that never reached a handler (unknown path, oversized or unreadable request)
    // still get a JSON answer.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A response that already has a body keeps it; only bare error statuses get the JSON
        // below.
        if (!res.body.empty()) return;
        const ResultCodes codes;
        switch (res.status) {
        case 404:
            answerCode(res, codes, codes.badInput, 404, "no such path");
            break;
        case 413:
            answerCode(res, codes, codes.badInput, 413, "the request is too large");
            break;
        default:
            // Other statuses keep their number: 500 and above report the server-error code, and
            // lower ones report bad input, so 405 gives 90 under the default codes.
            answerCode(res, codes, res.status >= 500 ? codes.serverError : codes.badInput, res.status,
                       "the request was not understood");
        }
    });
    server.set_exception_handler(
        [name](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown";
            try {
                // The exception is rethrown only to read its what(); one not derived from
                // std::exception is logged as unknown.
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            core::Log::line("standin " + name + ": handler failed: " + what);
            const ResultCodes codes;
            answerCode(res, codes, codes.serverError, 500, "the stand-in failed");
        });
    // Each request is logged with its method, path and final status.
    server.set_logger([name](const httplib::Request& req, const httplib::Response& res) {
        core::Log::line("standin " + name + ": " + req.method + " " + req.path + " -> " +
                        std::to_string(res.status));
    });
}

} // namespace standin
