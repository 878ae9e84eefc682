#include "standin/AdminRoutes.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"
#include "standin/ApiRoutes.h"
#include "standin/Directory.h"
#include "standin/Faults.h"
#include "standin/JsonRoutes.h"
#include "standin/Store.h"

#include <functional>
#include <httplib.h>
#include <map>

namespace standin {

using foundation::Value;

namespace {

struct Answer {
    int status = 200;
    Value body;
};

Answer ok(Value extra = Value::object({})) {
    Value body = Value::object({{"err", 0}});
    for (const auto& [k, v] : extra.dict())
        body.set(k, v);
    return {200, body};
}

Answer refused(int status, int err, const std::string& message) {
    return {status, Value::object({{"err", err}, {"msg", message}})};
}

Answer bad(const std::string& message) {
    return refused(400, 90, message);
}

bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

std::optional<int> optionalInt(const Value& body, const char* key, bool& wrongType) {
    const Value& v = body[key];
    if (v.isNothing()) return std::nullopt;
    if (!v.isInteger()) {
        wrongType = true;
        return std::nullopt;
    }
    return v.intValue();
}

} // namespace

void AdminRoutes::mount(httplib::Server& server, const std::string& token, Store& store, Faults& faults,
                        VersionCheck& version, LongConnectionAdmin* socket) {
    using Handler = std::function<Answer(const Value&)>;
    auto route = [&server, token](const std::string& path, Handler handler) {
        server.Post(path, [token, handler](const httplib::Request& req, httplib::Response& res) {
            Answer a;
            if (!isLoopback(req.remote_addr)) {
                a = refused(403, 1, "the admin interface answers loopback only");
            } else if (token.empty() ||
                       !crypto::constantTimeEquals(req.get_header_value(kTokenHeader), token)) {
                a = refused(401, 1, "admin token required");
            } else if (!nestingWithin(req.body, 32)) {
                a = bad("the body nests too deeply");
            } else if (auto body = foundation::json::parse(req.body.empty() ? "{}" : req.body);
                       !body || !body->isDictionary()) {
                a = bad("the body must be a JSON object");
            } else {
                a = handler(body.value());
            }
            auto text = foundation::json::write(a.body);
            res.status = a.status;
            res.set_content(text ? *text : "{}", "application/json; charset=utf-8");
        });
    };
    auto needSocket = []() { return refused(503, 99, "no long-connection server is running"); };

    route("/admin/version", [&version](const Value& b) {
        if (!b["status"].isInteger()) return bad("\"status\" must be an integer");
        if (b["url"].isNothing()) {
            version.setStatus(b["status"].intValue());
        } else {
            if (!b["url"].isText()) return bad("\"url\" must be a text");
            version.set(b["status"].intValue(), b["url"].text());
        }
        return ok();
    });

    route("/admin/expireSession", [&store, socket](const Value& b) {
        std::vector<std::string> ssids;
        if (b["ssid"].isText()) {
            ssids.push_back(b["ssid"].text());
        } else if (b["uid"].isInteger()) {
            ssids = store.sessionsOf(b["uid"].integerValue());
        } else {
            return bad("give \"ssid\" (text) or \"uid\" (integer)");
        }
        int expired = 0;
        for (const auto& ssid : ssids) {
            if (!store.endSession(ssid)) continue;
            ++expired;
            if (socket) socket->sessionEnded(ssid);
        }
        return ok(Value::object({{"expired", expired}}));
    });

    route("/admin/push", [socket, needSocket](const Value& b) {
        const int code = b["code"].intValue();
        if (!b["uid"].isInteger() || !b["code"].isInteger() || (code != 604 && code != 605 && code != 606))
            return bad("give \"uid\" and \"code\" 604, 605 or 606");
        if (!b["data"].isArray()) return bad("\"data\" must be a list");
        if (!socket) return needSocket();
        if (auto st = socket->push(b["uid"].integerValue(), code, b["data"]); !st)
            return refused(409, 2, st.error().message);
        return ok();
    });

    auto sendCode = [socket, needSocket](std::int64_t uid, int code) {
        if (!socket) return needSocket();
        if (auto st = socket->sendSignal(uid, code); !st) return refused(409, 2, st.error().message);
        return ok();
    };
    route("/admin/send", [sendCode](const Value& b) {
        const int code = b["code"].intValue();
        if (!b["uid"].isInteger() || !b["code"].isInteger() || (code != 306 && code != 445 && code != 990))
            return bad("give \"uid\" and \"code\" 306, 445 or 990");
        return sendCode(b["uid"].integerValue(), code);
    });
    route("/admin/loggedInElsewhere", [sendCode](const Value& b) {
        if (!b["uid"].isInteger()) return bad("\"uid\" must be an integer");
        return sendCode(b["uid"].integerValue(), 306);
    });

    route("/admin/fault", [&faults, socket, needSocket](const Value& b) {
        bool wrongType = false;
        const auto delay = optionalInt(b, "delaySeconds", wrongType);
        const auto err = optionalInt(b, "err", wrongType);
        const auto count = optionalInt(b, "count", wrongType);
        const auto code = optionalInt(b, "code", wrongType);
        if (!b["uid"].isNothing() && !b["uid"].isInteger()) wrongType = true;
        if (wrongType) return bad("delaySeconds, err, count, code and uid must be integers");
        if (delay && (*delay < 0 || *delay > 600)) return bad("\"delaySeconds\" must be from 0 to 600");
        if (count && *count < 1) return bad("\"count\" must be at least 1");
        if (b["path"].isText()) {
            if (!delay && !err) return bad("give \"delaySeconds\" and/or \"err\"");
            faults.add(HttpFault{b["path"].text(), delay.value_or(0), err, count.value_or(1)});
            return ok();
        }
        static const std::map<std::string, LongConnectionFault::Kind> kinds = {
            {"garble", LongConnectionFault::Kind::Garble},
            {"delay", LongConnectionFault::Kind::Delay},
            {"error", LongConnectionFault::Kind::Error}};
        const auto kind = kinds.find(b["socket"].stringValue());
        if (!b["socket"].isText() || kind == kinds.end())
            return bad("give \"path\" (HTTP) or \"socket\": garble, delay or error");
        if (kind->second == LongConnectionFault::Kind::Delay && (!delay || *delay < 1))
            return bad("\"delaySeconds\" of at least 1 is needed");
        if (kind->second == LongConnectionFault::Kind::Error && !err) return bad("\"err\" is needed");
        if (!socket) return needSocket();
        LongConnectionFault fault;
        fault.kind = kind->second;
        fault.code = code.value_or(0);
        fault.uid = b["uid"].integerValue();
        fault.count = count.value_or(1);
        fault.delay = core::seconds(delay.value_or(0));
        fault.err = err.value_or(0);
        if (auto st = socket->injectFault(fault); !st) return bad(st.error().message);
        return ok();
    });

    route("/admin/clearFaults", [&faults, socket](const Value&) {
        faults.clear();
        if (socket) socket->clearFaults();
        return ok();
    });
}

} // namespace standin
