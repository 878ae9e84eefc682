#include "standin/RosterRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kNoneFound = 5;
constexpr int kNotPermitted = 1;

bool teachesClass(Store& store, std::int64_t teacher, std::int64_t classId) {
    return store.exists("SELECT 1 FROM classes WHERE id=? AND headTeacherUid=?", {classId, teacher}) ||
           store.exists("SELECT 1 FROM courses WHERE classId=? AND teacherUid=?", {classId, teacher});
}

// The student, the student's guardians and the teachers of the student's class may read the
// student's rosters; nobody else.
bool mayReadStudent(Store& store, std::int64_t caller, std::int64_t student) {
    if (caller == student) return true;
    if (store.exists("SELECT 1 FROM guardians WHERE parentUid=? AND studentUid=?", {caller, student}))
        return true;
    auto rows = store.query("SELECT classId FROM users WHERE uid=? AND classId IS NOT NULL", {student});
    return rows && !rows->empty() && teachesClass(store, caller, rows->front()["classId"].integerValue());
}

Value textOrNull(const Value& v) {
    return v.isNil() ? Value::null() : Value(v.stringValue());
}

// {"ssid"} -> {"err": 0, "info": {"list": [{"uid", "xm", "icon", "xjh", "relation"}]}}, the
// caller's bound students in the order they were bound; 5 when there are none.
core::Result<Value> getStuInfo(const Call& call) {
    auto rows = call.context.store.query(
        "SELECT u.uid, u.xm, u.icon, u.xjh, g.relation FROM guardians g JOIN users u ON "
        "u.uid = g.studentUid WHERE g.parentUid=? ORDER BY g.rowid",
        {call.uid});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return errOnly(kNoneFound);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"uid", r["uid"].integerValue()},
                                   {"xm", r["xm"].stringValue()},
                                   {"icon", r["icon"].stringValue()},
                                   {"xjh", r["xjh"].stringValue()},
                                   {"relation", r["relation"].stringValue()}}));
    return errWith(0, "info", Value::object({{"list", list}}));
}

// {"ssid", "data": {"uid": student}} -> {"err": 0, "data": {"list": [{"uid", "nick", "xm", "icon",
// "kcmc" or null}]}}: the class's head teacher (without a course there: "kcmc" null) and one
// entry per course taught in it; 5 none, 1 not the caller's to read.
core::Result<Value> getTeachersByStudent(const Call& call) {
    Store& store = call.context.store;
    const auto student = readId(call.body["data"]["uid"]);
    if (!student) return badInput("\"data\".\"uid\" must be a user id");
    if (!mayReadStudent(store, call.uid, *student)) return errOnly(kNotPermitted);
    auto rows = store.query(
        "SELECT t.uid, t.nick, t.xm, t.icon, c.name AS kcmc FROM users s JOIN courses c ON c.classId "
        "= s.classId "
        "JOIN users t ON t.uid = c.teacherUid WHERE s.uid=? "
        "UNION ALL SELECT t.uid, t.nick, t.xm, t.icon, NULL FROM users s JOIN classes k ON k.id = "
        "s.classId "
        "JOIN users t ON t.uid = k.headTeacherUid WHERE s.uid=? AND NOT EXISTS "
        "(SELECT 1 FROM courses c WHERE c.classId = k.id AND c.teacherUid = k.headTeacherUid) "
        "ORDER BY 1, 5",
        {*student, *student});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return errOnly(kNoneFound);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"uid", r["uid"].integerValue()},
                                   {"nick", r["nick"].stringValue()},
                                   {"xm", r["xm"].stringValue()},
                                   {"icon", r["icon"].stringValue()},
                                   {"kcmc", textOrNull(r["kcmc"])}}));
    return errWith(0, "data", Value::object({{"list", list}}));
}

// Flat {"ssid", "uid": student} -> {"err": 0, "info": {"list": [{"uid", "xm", "xbm", "relation",
// "status", "icon"}]}}; 5 no guardians, 1 not the caller's to read.
core::Result<Value> getGuardianInfo(const Call& call) {
    Store& store = call.context.store;
    const auto student = readId(call.body["uid"]);
    if (!student) return badInput("\"uid\" must be a user id");
    if (!mayReadStudent(store, call.uid, *student)) return errOnly(kNotPermitted);
    auto rows = store.query("SELECT u.uid, u.xm, u.xbm, u.disabled, g.relation, u.icon FROM guardians g JOIN "
                            "users u ON u.uid = g.parentUid WHERE g.studentUid=? ORDER BY g.rowid",
                            {*student});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return errOnly(kNoneFound);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"uid", r["uid"].integerValue()},
                                   {"xm", r["xm"].stringValue()},
                                   {"xbm", r["xbm"].integerValue()},
                                   {"relation", r["relation"].stringValue()},
                                   {"status", r["disabled"].intValue() ? 0 : 1},
                                   {"icon", r["icon"].stringValue()}}));
    return errWith(0, "info", Value::object({{"list", list}}));
}

// {"ssid", "data": {"uid": the caller's own id, as text}} -> {"err": 0, "data": {"list": [{"bjId",
// "bjmc", "kcId", "kcmc"}]}}, one per class and course the caller teaches; 5 none.
core::Result<Value> getSubClassList(const Call& call) {
    const auto uid = readId(call.body["data"]["uid"]);
    if (!uid) return badInput("\"data\".\"uid\" must be a user id");
    if (*uid != call.uid) return errOnly(kNotPermitted);
    auto rows = call.context.store.query(
        "SELECT k.id AS bjId, k.name AS bjmc, c.id AS kcId, c.name AS kcmc FROM courses c "
        "JOIN classes k ON k.id = c.classId WHERE c.teacherUid=? ORDER BY k.id, c.id",
        {call.uid});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return errOnly(kNoneFound);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"bjId", r["bjId"].integerValue()},
                                   {"bjmc", r["bjmc"].stringValue()},
                                   {"kcId", r["kcId"].integerValue()},
                                   {"kcmc", r["kcmc"].stringValue()}}));
    return errWith(0, "data", Value::object({{"list", list}}));
}

// {"ssid", "data": {"id": class}} -> {"err": 0, "data": {"id", "list": [{"uid", "xm", "status",
// "icon"}]}}; 5 no students, 1 not a class the caller teaches (or none at all).
core::Result<Value> getStudentsByClass(const Call& call) {
    Store& store = call.context.store;
    const auto id = readId(call.body["data"]["id"]);
    if (!id) return badInput("\"data\".\"id\" must be a class id");
    if (!teachesClass(store, call.uid, *id)) return errOnly(kNotPermitted);
    auto rows = store.query("SELECT uid, xm, disabled, icon FROM users WHERE classId=? AND (utype & 4) != 0 "
                            "ORDER BY uid",
                            {*id});
    if (!rows) return serverFailure(rows.error().message);
    if (rows->empty()) return errOnly(kNoneFound);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"uid", r["uid"].integerValue()},
                                   {"xm", r["xm"].stringValue()},
                                   {"status", r["disabled"].intValue() ? 0 : 1},
                                   {"icon", r["icon"].stringValue()}}));
    return errWith(0, "data", Value::object({{"id", *id}, {"list", list}}));
}

} // namespace

void RosterRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.postWithSession("/v2/get_stu_info", ResultCodes{}, &getStuInfo);
    routes.postWithSession("/v2/GetTeachersByStudent", ResultCodes{}, &getTeachersByStudent);
    routes.postWithSession("/v2/get_guardian_info", ResultCodes{}, &getGuardianInfo);
    routes.postWithSession("/v2/getSubClassList", ResultCodes{}, &getSubClassList);
    routes.postWithSession("/v2/GetStudentsByClass", ResultCodes{}, &getStudentsByClass);
}

} // namespace standin
