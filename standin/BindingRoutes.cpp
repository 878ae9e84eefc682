#include "standin/BindingRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/LoginThrottle.h"
#include "standin/RouteContext.h"
#include "standin/Settings.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

// "/bindinfo", "/addbind", "/removebind" ("state").
constexpr int kCodeInvalid = 10;
constexpr int kAlreadyBound = 34;
constexpr int kNotBound = 5;
// Activation codes: a parent's, to bind a student; a student's own, to sign up or log in.
constexpr int kParentCode = 1;
constexpr int kStudentCode = 4;
// A teacher's own, to sign up.
constexpr int kTeacherCode = 2;

// Wrong codes lock the address they came from (addressKey) and, with a session, its user
// (userKey): a run of misses as long as the log-in's locks either for as long.
//
// No session (sign-up, log-in and binding ask): {"type", "qcode"} -> {"state": 0, "info": {"type",
// "data": {"xm", "xbm", "xxmc", "bjmc", "ryh"}}} (the student the code stands for); 10 no such valid code of
// that type, 11 the address is locked.
core::Result<Value> bindinfo(const Call& call) {
    const Value& body = call.body;
    const auto type = readNumber(body["type"]);
    if (!type || !body["qcode"].isText()) return badInput("give \"type\" (a number) and \"qcode\" (a text)");
    LoginThrottle& throttle = call.context.codes;
    if (throttle.isLocked(addressKey(call))) return Value::object({{"state", LoginThrottle::kLockedState}});
    const auto miss = [&] {
        throttle.failed(addressKey(call));
        return Value::object({{"state", kCodeInvalid}});
    };
    if (*type != kParentCode && *type != kStudentCode && *type != kTeacherCode) return miss();
    // A teacher has no class: the school is the teacher's own.
    auto rows = call.context.store.query(
        "SELECT u.xm, u.xbm, u.xjh, k.name AS bjmc, COALESCE(s.name, t.name) AS xxmc FROM "
        "activationCodes a JOIN users u ON "
        "u.uid = a.studentUid LEFT JOIN classes k ON k.id = u.classId LEFT JOIN "
        "schools s ON s.id = k.schoolId LEFT JOIN schools t ON t.id = u.schoolId "
        "WHERE a.code=? AND a.valid=1 AND a.type=?",
        {body["qcode"].text(), *type});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return miss();
    const Value& r = rows->front();
    return Value::object(
        {{"state", 0},
         {"info", Value::object({{"type", *type},
                                 {"data", Value::object({{"xm", r["xm"].stringValue()},
                                                         {"xbm", r["xbm"].integerValue()},
                                                         {"xxmc", r["xxmc"].stringValue()},
                                                         {"bjmc", r["bjmc"].stringValue()},
                                                         {"ryh", r["xjh"].stringValue()}})}})}});
}

// Flat {"ssid", "qcode", "relation"} -> "state" 0 (the caller becomes a guardian of the code's
// student), 34 already bound, 10 no such valid parent's code, 11 the address or the user is locked.
core::Result<Value> addbind(const Call& call) {
    Store& store = call.context.store;
    const Value& qcode = call.body["qcode"];
    const Value& relation = call.body["relation"];
    if (!qcode.isText() || !relation.isText()) return badInput("give \"qcode\" and \"relation\" as texts");
    if (!isRelation(relation.text()) || relation.text().size() > call.context.settings.maxNameBytes)
        return refusedInput("the relation must be a few characters");
    LoginThrottle& throttle = call.context.codes;
    if (throttle.isLocked(addressKey(call)) || throttle.isLocked(userKey(call)))
        return Value::object({{"state", LoginThrottle::kLockedState}});
    int state = 0;
    auto done = store.transaction([&](foundation::Database&) -> core::Status {
        // Only a parent's code binds: a student's own stands for the student alone.
        auto code = store.query("SELECT studentUid FROM activationCodes WHERE code=? AND valid=1 AND type=?",
                                {qcode.text(), kParentCode});
        if (!code) return code.error();
        if (code->empty()) {
            state = kCodeInvalid;
            return {};
        }
        const std::int64_t student = code->front()["studentUid"].integerValue();
        if (store.exists("SELECT 1 FROM guardians WHERE parentUid=? AND studentUid=?", {call.uid, student})) {
            state = kAlreadyBound;
            return {};
        }
        return store.run("INSERT INTO guardians (parentUid,studentUid,relation) VALUES (?,?,?)",
                         {call.uid, student, relation.text()});
    });
    if (!done) return serverFailure(done.error().message);
    if (state == kCodeInvalid) {
        throttle.failed(addressKey(call));
        throttle.failed(userKey(call));
    }
    return Value::object({{"state", state}});
}

// Flat {"ssid", "uid": student} -> "state" 0 (the binding is gone), 5 not bound.
core::Result<Value> removebind(const Call& call) {
    const auto student = readId(call.body["uid"]);
    if (!student) return badInput("\"uid\" must be a user id");
    auto rows = call.context.store.query("DELETE FROM guardians WHERE parentUid=? AND studentUid=? "
                                         "RETURNING 1",
                                         {call.uid, *student});
    if (!rows) return serverFailure(rows.error().message);
    return Value::object({{"state", rows->empty() ? kNotBound : 0}});
}

} // namespace

void BindingRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.post("/v2/bindinfo", ResultCodes{"state"}, &bindinfo);
    routes.postWithSession("/v2/addbind", ResultCodes{"state"}, &addbind);
    routes.postWithSession("/v2/removebind", ResultCodes{"state"}, &removebind);
}

} // namespace standin
