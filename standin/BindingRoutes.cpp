#include "standin/BindingRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

// "/bindinfo", "/addbind", "/removebind" ("state").
constexpr int kCodeInvalid = 10;
constexpr int kAlreadyBound = 34;
constexpr int kNotBound = 5;
// Activation codes of the kind a parent uses to bind a student.
constexpr int kParentCode = 1;
constexpr std::size_t kMaxRelationBytes = 30;

// No session (sign-up and binding both ask): {"type", "qcode"} -> {"state": 0, "info": {"type",
// "data": {"xm", "xbm", "xxmc", "bjmc", "ryh"}}}; 10 no such valid code of that type.
core::Result<Value> bindinfo(const Call& call) {
    const Value& body = call.body;
    const auto type = readNumber(body["type"]);
    if (!type || !body["qcode"].isText()) return badInput("give \"type\" (a number) and \"qcode\" (a text)");
    if (*type != kParentCode) return Value::object({{"state", kCodeInvalid}});
    auto rows =
        call.context.store.query("SELECT u.xm, u.xbm, u.xjh, k.name AS bjmc, s.name AS xxmc FROM "
                                 "activationCodes a JOIN users u ON "
                                 "u.uid = a.studentUid LEFT JOIN classes k ON k.id = u.classId LEFT JOIN "
                                 "schools s ON s.id = k.schoolId "
                                 "WHERE a.code=? AND a.valid=1",
                                 {body["qcode"].text()});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return Value::object({{"state", kCodeInvalid}});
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
// student), 34 already bound, 10 no such valid code.
core::Result<Value> addbind(const Call& call) {
    Store& store = call.context.store;
    const Value& qcode = call.body["qcode"];
    const Value& relation = call.body["relation"];
    if (!qcode.isText() || !relation.isText() || relation.text().empty() ||
        relation.text().size() > kMaxRelationBytes)
        return badInput("give \"qcode\" and a \"relation\" of a few characters");
    int state = 0;
    auto done = store.transaction([&](foundation::Database&) -> core::Status {
        auto code =
            store.query("SELECT studentUid FROM activationCodes WHERE code=? AND valid=1", {qcode.text()});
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
