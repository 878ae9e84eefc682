/*
 * Registers the log-in and session endpoints on the HTTPS listener: "/v2/login" without a session,
 * and the user look-up, log-out and device report with one. login resolves the account, and asks
 * the password throttle before checking the digest. It records each failure or success with the
 * throttle, refuses a disabled account only once its password has matched, and then creates the
 * session whose id the client sends back. pushVersion validates the device body and hands it to
 * recordDeviceOf. The codes given with pushVersion's mount line are the -1, 7 and 3 that its
 * comment names.
 */
#include "standin/SecurityRoutes.h"

#include "standin/DeviceRecords.h"
#include "standin/Directory.h"
#include "standin/JsonRoutes.h"
#include "standin/LoginThrottle.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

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

// The six device fields of the client's device body; all texts but "systemType".
bool isDeviceFields(const Value& d) {
    // Anything but an object, missing keys included, fails.
    if (!d.isDictionary()) return false;
    for (const char* key : {"version", "deviceToken", "deviceID", "systemVersion", "deviceModel"})
        if (!d[key].isText()) return false;
    // Only systemType must be numeric; the other five must all be text.
    return d["systemType"].isNumber();
}

core::Result<Value> login(const Call& call) {
    Store& store = call.context.store;
    LoginThrottle& throttle = call.context.passwords;
    const Value& account = call.body["account"];
    const Value& password = call.body["password"];
    if (!account.isText() || !password.isText())
        return badInput("\"account\" and \"password\" must be texts");
    // An unknown account answers state 10 without touching the throttle, which is keyed only by
    // existing accounts.
    const auto user = store.userByAccount(account.text());
    if (!user) return Value::object({{"state", kUnknownAccount}});
    // A locked account is refused without trying this password.
    if (throttle.isLocked(user->account)) return Value::object({{"state", LoginThrottle::kLockedState}});
    if (!Store::digestMatches(password.text(), user->passwordHash)) {
        // The failure counts against the stored account, so repeated wrong passwords build toward
        // the lock that isLocked checks above.
        throttle.failed(user->account);
        return Value::object({{"state", kWrongPassword}});
    }
    // Success is recorded before the disabled check. A disabled account with the right password
    // clears its failures and answers state 11.
    throttle.succeeded(user->account);
    if (user->disabled) return Value::object({{"state", kDisabled}});
    // A store failure here is a server failure, not a login state.
    auto ssid = store.createSession(user->uid, password.text());
    if (!ssid) return serverFailure(ssid.error().message);
    return Value::object(
        {{"state", kLoginOk},
         {"info", Value::object({{"ssid", *ssid}, {"uid", static_cast<long long>(user->uid)}})}});
}

core::Result<Value> getUserByUid(const Call& call) {
    // A missing or malformed "data"."uid" is bad input; a well-formed id with no user answers err
    // 2 below.
    const auto uid = readId(call.body["data"]["uid"]);
    if (!uid) return badInput("\"data\".\"uid\" must be a user id");
    const auto user = call.context.store.userByUid(*uid);
    if (!user) return Value::object({{"err", kNoSuchUser}});
    // The uid is cast to long long because Value is built from that integer type.
    Value data = Value::object({{"sjhm", user->sjhm},
                                {"uid", static_cast<long long>(user->uid)},
                                {"xbm", user->xbm},
                                {"nick", user->nick},
                                {"xm", user->xm},
                                {"icon", user->icon}});
    data.set("topIcon", user->topIcon); // "" for a user without a cover
    data.set("utype", user->utype);
    return Value::object({{"err", 0}, {"data", data}});
}

core::Result<Value> logout(const Call& call) {
    // The session ends in the store first. The long connection, when one runs, is told of the same
    // ssid so that it can act on the log-out.
    call.context.store.endSession(call.ssid);
    if (call.context.socket) call.context.socket->sessionLoggedOut(call.ssid);
    return Value::object({{"err", 0}});
}

// "status": 0 done, -1 refused (a field longer than a device's, or a new device past the user's of
// the day), 3 server failure, 7 no such session.
core::Result<Value> pushVersion(const Call& call) {
    // Fields are checked for type here; lengths and the daily count of new devices are judged by
    // recordDeviceOf.
    if (!isDeviceFields(call.body["data"])) return badInput("\"data\" must hold the device fields");
    auto kept = recordDeviceOf(call, call.body["data"]);
    if (!kept) return serverFailure(kept.error().message);
    if (*kept == DeviceRecording::TooLong) return refusedInput("a device field is too long");
    if (*kept == DeviceRecording::TooMany) return refusedInput("this user's new devices of the day are full");
    return Value::object({{"status", 0}});
}

} // namespace

// All four routes go on the security listener.
void SecurityRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.post("/v2/login", ResultCodes{"state"}, &login);
    routes.postWithSession("/v2/GetUserByUid", ResultCodes{}, &getUserByUid);
    routes.postWithSession("/v2/logout", ResultCodes{}, &logout);
    routes.postWithSession("/v2/pushVersion", ResultCodes{"status", -1, 7, 3}, &pushVersion);
}

} // namespace standin
