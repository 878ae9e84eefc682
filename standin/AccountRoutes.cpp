#include "standin/AccountRoutes.h"

#include "platform/crypto/Crypto.h"
#include "standin/Directory.h"
#include "standin/JsonRoutes.h"
#include "standin/LoginThrottle.h"
#include "standin/RateLimit.h"
#include "standin/RouteContext.h"
#include "standin/Settings.h"
#include "standin/Store.h"
#include "standin/Wire.h"

#include <algorithm>

namespace standin {

using foundation::Value;

namespace {

// "/updatePswOnline" ("state"): the old password is not the account's.
constexpr int kWrongOldPassword = 7;
// Longest feedback kept, in bytes; the form cuts at 240 characters.
constexpr std::size_t kMaxFeedbackBytes = 4000;

bool isDigest(const Value& v) {
    return v.isText() && v.text().size() == 32 && std::all_of(v.text().begin(), v.text().end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// Flat {"oldpassword": MD5 hex, "password": MD5 hex, "ssid"} -> "state" 0 (the new password logs
// in from now on, the old one no more; this session's payload key follows the new one and the
// user's other sessions end), 7 the old password does not match, 11 the account is locked (by wrong
// passwords). Wrong old passwords count into the log-in's lock: a taken session must not guess faster than a
// log-in may.
core::Result<Value> updatePswOnline(const Call& call) {
    Store& store = call.context.store;
    const Value& body = call.body;
    if (!isDigest(body["oldpassword"]) || !isDigest(body["password"]))
        return badInput("\"oldpassword\" and \"password\" must be MD5 hex digests");
    const auto user = store.userByUid(call.uid);
    if (!user) return serverFailure("the session's user is gone");
    LoginThrottle& throttle = call.context.passwords;
    if (throttle.isLocked(user->account)) return Value::object({{"state", LoginThrottle::kLockedState}});
    if (!Store::digestMatches(body["oldpassword"].text(), user->passwordHash)) {
        throttle.failed(user->account);
        return Value::object({{"state", kWrongOldPassword}});
    }
    throttle.succeeded(user->account);
    auto ended = store.changePassword(call.uid, call.ssid, body["password"].text());
    if (!ended) return serverFailure(ended.error().message);
    if (LongConnectionAdmin* socket = call.context.socket) {
        socket->sessionKeyChanged(call.ssid);
        for (const auto& ssid : *ended)
            socket->sessionEnded(ssid);
    }
    return Value::object({{"state", 0}});
}

// {"ssid", "data": {"content", "hash"}} -> "err" 0; kept for the admin's list. A user's feedback
// of a day is bounded (90 past it).
core::Result<Value> feedback(const Call& call) {
    const Value& content = call.body["data"]["content"];
    const Value& hash = call.body["data"]["hash"];
    if (!content.isText() || !hash.isText()) return badInput("\"data\" must hold \"content\" and \"hash\"");
    if (content.text().size() > kMaxFeedbackBytes) return refusedInput("the feedback is too long");
    if (hash.text().size() > call.context.settings.maxHashBytes) return refusedInput("the hash is too long");
    if (call.context.feedback.take(userKey(call)))
        return refusedInput("this user's feedback of the day is full");
    auto s = call.context.store.run("INSERT INTO feedback (uid,content,hash,time) VALUES (?,?,?,?)",
                                    {call.uid, content.text(), hash.text(), Store::nowText()});
    if (!s) return serverFailure(s.error().message);
    return errOnly(0);
}

} // namespace

void AccountRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.postWithSession("/v2/updatePswOnline", ResultCodes{"state"}, &updatePswOnline);
    routes.postWithSession("/v2/feedback", ResultCodes{}, &feedback);
}

} // namespace standin
