#include "standin/RosterRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kNothingFound = 5;
constexpr int kNotPermitted = 1;
// "/bindinfo", "/addbind", "/removebind" ("state").
constexpr int kCodeInvalid = 10;
constexpr int kAlreadyBound = 34;
constexpr int kNotBound = 5;
// Activation codes: a parent's, to bind a student; a student's own, to sign up or log in.
constexpr int kParentCode = 1;
constexpr int kStudentCode = 4;
constexpr std::size_t kMaxRelationBytes = 30;

bool any(Store& store, std::string_view sql, const std::vector<Value>& params) {
    auto rows = store.query(sql, params);
    return rows && !rows->empty();
}

bool teachesClass(Store& store, std::int64_t teacher, std::int64_t classId) {
    return any(store, "SELECT 1 FROM classes WHERE id=? AND headTeacherUid=?", {classId, teacher}) ||
           any(store, "SELECT 1 FROM courses WHERE classId=? AND teacherUid=?", {classId, teacher});
}

// The student, the student's guardians and the teachers of the student's class may read the
// student's rosters; nobody else.
bool mayReadStudent(Store& store, std::int64_t caller, std::int64_t student) {
    if (caller == student) return true;
    if (any(store, "SELECT 1 FROM guardians WHERE parentUid=? AND studentUid=?", {caller, student}))
        return true;
    auto rows = store.query("SELECT classId FROM users WHERE uid=? AND classId IS NOT NULL", {student});
    return rows && !rows->empty() && teachesClass(store, caller, rows->front()["classId"].integerValue());
}

Value textOrNull(const Value& v) {
    return v.isNil() ? Value::null() : Value(v.stringValue());
}

} // namespace

void RosterRoutes::mount(httplib::Server& server, Store& store, Faults& faults) {
    JsonRoutes routes(server, faults, store);

    // {"ssid"} -> {"err": 0, "info": {"list": [{"uid", "xm", "icon", "xjh", "relation"}]}}, the
    // caller's bound students in the order they were bound; 5 when there are none.
    routes.postWithSession(
        "/v2/get_stu_info", ResultCodes{},
        [&store](const Value&, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            auto rows =
                store.query("SELECT u.uid, u.xm, u.icon, u.xjh, g.relation FROM guardians g JOIN users u ON "
                            "u.uid = g.studentUid WHERE g.parentUid=? ORDER BY g.rowid",
                            {caller.uid});
            if (!rows) return serverFailure(rows.error().message);
            if (rows->empty()) return errOnly(kNothingFound);
            Value list = Value::array({});
            for (const auto& r : *rows)
                list.append(Value::object({{"uid", r["uid"].integerValue()},
                                           {"xm", r["xm"].stringValue()},
                                           {"icon", r["icon"].stringValue()},
                                           {"xjh", r["xjh"].stringValue()},
                                           {"relation", r["relation"].stringValue()}}));
            return errWith(0, "info", Value::object({{"list", list}}));
        });

    // {"ssid", "data": {"uid": student}} -> {"err": 0, "data": {"list": [{"uid", "nick", "xm", "icon",
    // "kcmc" or null}]}}: the class's head teacher (without a course there: "kcmc" null) and one
    // entry per course taught in it; 5 none, 1 not the caller's to read.
    routes.postWithSession(
        "/v2/GetTeachersByStudent", ResultCodes{},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto student = readId(body["data"]["uid"]);
            if (!student) return badInput("\"data\".\"uid\" must be a user id");
            if (!mayReadStudent(store, caller.uid, *student)) return errOnly(kNotPermitted);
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
            if (rows->empty()) return errOnly(kNothingFound);
            Value list = Value::array({});
            for (const auto& r : *rows)
                list.append(Value::object({{"uid", r["uid"].integerValue()},
                                           {"nick", r["nick"].stringValue()},
                                           {"xm", r["xm"].stringValue()},
                                           {"icon", r["icon"].stringValue()},
                                           {"kcmc", textOrNull(r["kcmc"])}}));
            return errWith(0, "data", Value::object({{"list", list}}));
        });

    // Flat {"ssid", "uid": student} -> {"err": 0, "info": {"list": [{"uid", "xm", "xbm", "relation",
    // "status", "icon"}]}}; 5 no guardians, 1 not the caller's to read.
    routes.postWithSession(
        "/v2/get_guardian_info", ResultCodes{},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto student = readId(body["uid"]);
            if (!student) return badInput("\"uid\" must be a user id");
            if (!mayReadStudent(store, caller.uid, *student)) return errOnly(kNotPermitted);
            auto rows =
                store.query("SELECT u.uid, u.xm, u.xbm, u.disabled, g.relation, u.icon FROM guardians g JOIN "
                            "users u ON u.uid = g.parentUid WHERE g.studentUid=? ORDER BY g.rowid",
                            {*student});
            if (!rows) return serverFailure(rows.error().message);
            if (rows->empty()) return errOnly(kNothingFound);
            Value list = Value::array({});
            for (const auto& r : *rows)
                list.append(Value::object({{"uid", r["uid"].integerValue()},
                                           {"xm", r["xm"].stringValue()},
                                           {"xbm", r["xbm"].integerValue()},
                                           {"relation", r["relation"].stringValue()},
                                           {"status", r["disabled"].intValue() ? 0 : 1},
                                           {"icon", r["icon"].stringValue()}}));
            return errWith(0, "info", Value::object({{"list", list}}));
        });

    // {"ssid", "data": {"uid": the caller's own id, as text}} -> {"err": 0, "data": {"list": [{"bjId",
    // "bjmc", "kcId", "kcmc"}]}}, one per class and course the caller teaches; 5 none.
    routes.postWithSession(
        "/v2/getSubClassList", ResultCodes{},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto uid = readId(body["data"]["uid"]);
            if (!uid) return badInput("\"data\".\"uid\" must be a user id");
            if (*uid != caller.uid) return errOnly(kNotPermitted);
            auto rows = store.query(
                "SELECT k.id AS bjId, k.name AS bjmc, c.id AS kcId, c.name AS kcmc FROM courses c "
                "JOIN classes k ON k.id = c.classId WHERE c.teacherUid=? ORDER BY k.id, c.id",
                {caller.uid});
            if (!rows) return serverFailure(rows.error().message);
            if (rows->empty()) return errOnly(kNothingFound);
            Value list = Value::array({});
            for (const auto& r : *rows)
                list.append(Value::object({{"bjId", r["bjId"].integerValue()},
                                           {"bjmc", r["bjmc"].stringValue()},
                                           {"kcId", r["kcId"].integerValue()},
                                           {"kcmc", r["kcmc"].stringValue()}}));
            return errWith(0, "data", Value::object({{"list", list}}));
        });

    // {"ssid", "data": {"id": class}} -> {"err": 0, "data": {"id", "list": [{"uid", "xm", "status",
    // "icon"}]}}; 5 no students, 1 not a class the caller teaches (or none at all).
    routes.postWithSession(
        "/v2/GetStudentsByClass", ResultCodes{},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto id = readId(body["data"]["id"]);
            if (!id) return badInput("\"data\".\"id\" must be a class id");
            if (!teachesClass(store, caller.uid, *id)) return errOnly(kNotPermitted);
            auto rows =
                store.query("SELECT uid, xm, disabled, icon FROM users WHERE classId=? AND (utype & 4) != 0 "
                            "ORDER BY uid",
                            {*id});
            if (!rows) return serverFailure(rows.error().message);
            if (rows->empty()) return errOnly(kNothingFound);
            Value list = Value::array({});
            for (const auto& r : *rows)
                list.append(Value::object({{"uid", r["uid"].integerValue()},
                                           {"xm", r["xm"].stringValue()},
                                           {"status", r["disabled"].intValue() ? 0 : 1},
                                           {"icon", r["icon"].stringValue()}}));
            return errWith(0, "data", Value::object({{"id", *id}, {"list", list}}));
        });

    // {"ssid", "data": {"id": group}} -> {"err": 0, "data": {"id", "name", "type", "icon"}, or null for
    // no such group}; 1 the caller is no member.
    routes.postWithSession(
        "/v2/queryCtgInfo", ResultCodes{},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto id = readId(body["data"]["id"]);
            if (!id) return badInput("\"data\".\"id\" must be a group id");
            auto rows = store.query("SELECT id, name, type, icon FROM chatGroups WHERE id=?", {*id});
            if (!rows) return serverFailure(rows.error().message);
            if (rows->empty()) return errWith(0, "data", Value::null());
            if (!any(store, "SELECT 1 FROM groupMembers WHERE groupId=? AND uid=?", {*id, caller.uid}))
                return errOnly(kNotPermitted);
            const Value& r = rows->front();
            return errWith(0, "data",
                           Value::object({{"id", r["id"].integerValue()},
                                          {"name", r["name"].stringValue()},
                                          {"type", r["type"].integerValue()},
                                          {"icon", r["icon"].stringValue()}}));
        });

    // No session (sign-up, log-in and binding ask): {"type", "qcode"} -> {"state": 0, "info": {"type",
    // "data": {"xm", "xbm", "xxmc", "bjmc", "ryh"}}} (the student the code stands for); 10 no such
    // valid code of that type.
    routes.post("/v2/bindinfo", ResultCodes{"state"}, [&store](const Value& body) -> core::Result<Value> {
        const auto type = readNumber(body["type"]);
        if (!type || !body["qcode"].isText())
            return badInput("give \"type\" (a number) and \"qcode\" (a text)");
        if (*type != kParentCode && *type != kStudentCode) return Value::object({{"state", kCodeInvalid}});
        auto rows = store.query("SELECT u.xm, u.xbm, u.xjh, k.name AS bjmc, s.name AS xxmc FROM "
                                "activationCodes a JOIN users u ON "
                                "u.uid = a.studentUid LEFT JOIN classes k ON k.id = u.classId LEFT JOIN "
                                "schools s ON s.id = k.schoolId "
                                "WHERE a.code=? AND a.valid=1 AND a.type=?",
                                {body["qcode"].text(), *type});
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
    });

    // Flat {"ssid", "qcode", "relation"} -> "state" 0 (the caller becomes a guardian of the code's
    // student), 34 already bound, 10 no such valid code.
    routes.postWithSession(
        "/v2/addbind", ResultCodes{"state"},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const Value& qcode = body["qcode"];
            const Value& relation = body["relation"];
            if (!qcode.isText() || !relation.isText() || relation.text().empty() ||
                relation.text().size() > kMaxRelationBytes)
                return badInput("give \"qcode\" and a \"relation\" of a few characters");
            int state = 0;
            auto done = store.transaction([&](foundation::Database&) -> core::Status {
                // Only a parent's code binds: a student's own stands for the student alone.
                auto code =
                    store.query("SELECT studentUid FROM activationCodes WHERE code=? AND valid=1 AND type=?",
                                {qcode.text(), kParentCode});
                if (!code) return code.error();
                if (code->empty()) {
                    state = kCodeInvalid;
                    return {};
                }
                const std::int64_t student = code->front()["studentUid"].integerValue();
                if (any(store, "SELECT 1 FROM guardians WHERE parentUid=? AND studentUid=?",
                        {caller.uid, student})) {
                    state = kAlreadyBound;
                    return {};
                }
                return store.run("INSERT INTO guardians (parentUid,studentUid,relation) VALUES (?,?,?)",
                                 {caller.uid, student, relation.text()});
            });
            if (!done) return serverFailure(done.error().message);
            return Value::object({{"state", state}});
        });

    // Flat {"ssid", "uid": student} -> "state" 0 (the binding is gone), 5 not bound.
    routes.postWithSession(
        "/v2/removebind", ResultCodes{"state"},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto student = readId(body["uid"]);
            if (!student) return badInput("\"uid\" must be a user id");
            auto rows = store.query("DELETE FROM guardians WHERE parentUid=? AND studentUid=? "
                                    "RETURNING 1",
                                    {caller.uid, *student});
            if (!rows) return serverFailure(rows.error().message);
            return Value::object({{"state", rows->empty() ? kNotBound : 0}});
        });
}

} // namespace standin
