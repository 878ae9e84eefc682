#include "standin/SecurityRoutes.h"

#include "platform/crypto/Crypto.h"
#include "standin/Directory.h"
#include "standin/JsonRoutes.h"
#include "standin/LoginThrottle.h"
#include "standin/Store.h"

#include <algorithm>
#include <httplib.h>

namespace standin {

using foundation::Value;

namespace {

// "/login" states.
constexpr int kLoginOk = 0;
constexpr int kWrongPassword = 9;
constexpr int kUnknownAccount = 10;
constexpr int kDisabled = 11;
// "/GetUserByUid" and other person look-ups: no such user.
constexpr int kNoSuchUser = 2;

// A user id arrives as a JSON number or as its decimal text.
std::optional<std::int64_t> readUid(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    if (v.isText() && !v.text().empty() && v.text().size() < 19 &&
        std::all_of(v.text().begin(), v.text().end(), [](char c) { return c >= '0' && c <= '9'; }))
        return v.integerValue();
    return std::nullopt;
}

// The six device fields of the client's device body; all texts but "systemType".
bool isDeviceFields(const Value& d) {
    if (!d.isDictionary()) return false;
    for (const char* key : {"version", "deviceToken", "deviceID", "systemVersion", "deviceModel"})
        if (!d[key].isText()) return false;
    return d["systemType"].isNumber();
}

} // namespace

void SecurityRoutes::mount(httplib::Server& server, Store& store, Faults& faults, LongConnectionAdmin* socket,
                           std::shared_ptr<LoginThrottle> throttle) {
    JsonRoutes routes(server, faults, store);

    routes.post(
        "/v2/login", ResultCodes{"state"}, [&store, throttle](const Value& body) -> core::Result<Value> {
            const Value& account = body["account"];
            const Value& password = body["password"];
            if (!account.isText() || !password.isText())
                return badInput("\"account\" and \"password\" must be texts");
            const auto user = store.userByAccount(account.text());
            if (!user) return Value::object({{"state", kUnknownAccount}});
            // A locked account is refused like a wrong password, without trying this one.
            if (throttle->isLocked(user->account)) return Value::object({{"state", kWrongPassword}});
            if (!Store::digestMatches(password.text(), user->passwordHash)) {
                throttle->failed(user->account);
                return Value::object({{"state", kWrongPassword}});
            }
            throttle->succeeded(user->account);
            if (user->disabled) return Value::object({{"state", kDisabled}});
            auto ssid = store.createSession(user->uid, password.text());
            if (!ssid) return serverFailure(ssid.error().message);
            return Value::object(
                {{"state", kLoginOk},
                 {"info", Value::object({{"ssid", *ssid}, {"uid", static_cast<long long>(user->uid)}})}});
        });

    routes.postWithSession("/v2/GetUserByUid", ResultCodes{},
                           [&store](const Value& body, const JsonRoutes::Caller&) -> core::Result<Value> {
                               const auto uid = readUid(body["data"]["uid"]);
                               if (!uid) return badInput("\"data\".\"uid\" must be a user id");
                               const auto user = store.userByUid(*uid);
                               if (!user) return Value::object({{"err", kNoSuchUser}});
                               Value data = Value::object({{"sjhm", user->sjhm},
                                                           {"uid", static_cast<long long>(user->uid)},
                                                           {"xbm", user->xbm},
                                                           {"nick", user->nick},
                                                           {"xm", user->xm},
                                                           {"icon", user->icon}});
                               // A user without a cover has no "topIcon" at all, so the client keeps its
                               // cover map.
                               if (!user->topIcon.empty()) data.set("topIcon", user->topIcon);
                               data.set("utype", user->utype);
                               return Value::object({{"err", 0}, {"data", data}});
                           });

    routes.postWithSession(
        "/v2/logout", ResultCodes{},
        [&store, socket](const Value&, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            store.endSession(caller.ssid);
            if (socket) socket->sessionEnded(caller.ssid);
            return Value::object({{"err", 0}});
        });

    // "status": 0 done, -1 refused, 3 server failure, 7 no such session.
    routes.postWithSession(
        "/v2/pushVersion", ResultCodes{"status", -1, 7, 3},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            if (!isDeviceFields(body["data"])) return badInput("\"data\" must hold the device fields");
            if (auto s = store.recordDevice(caller.uid, body["data"]); !s)
                return serverFailure(s.error().message);
            return Value::object({{"status", 0}});
        });
}

} // namespace standin
