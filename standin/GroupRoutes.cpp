/*
 * Serves three session-checked POST routes about chat groups. Each handler reads the store through
 * parameterized queries and answers with an "err" code, plus "data" when it succeeds. Membership
 * comes from the groupMembers table, either joined in or checked on its own. The handlers share no
 * state, and each call runs its own queries.
 */
#include "standin/GroupRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

// These are the "err" codes besides 0. Code 2 is used only by queryCtgNum; queryCtgInfo answers an
// unknown group with null data instead.
constexpr int kNotMember = 1;
constexpr int kNoSuchGroup = 2;

// {"ssid"} -> {"err": 0, "data": {"list": [{"id", "name", "type", "icon"}]}}: the caller's groups.
core::Result<Value> queryCtgList(const Call& call) {
    // The join returns only the groups the caller belongs to, ordered by id so the list comes out
    // in a stable order.
    auto rows = call.context.store.query("SELECT g.id, g.name, g.type, g.icon FROM groupMembers m JOIN "
                                         "chatGroups g ON g.id = m.groupId WHERE m.uid=? ORDER BY g.id",
                                         {call.uid});
    if (!rows) return serverFailure(rows.error().message);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object(
            {{"id", r["id"].integerValue()},
             {"name", r["name"].stringValue()},
             {"type", r["type"].integerValue()},
             {"icon", r["icon"].stringValue().empty() ? Value::null() : Value(r["icon"].stringValue())}}));
    return errWith(0, "data", Value::object({{"list", list}}));
}

// {"ssid", "data": {"id": group}} -> {"err": 0, "data": {"id", "list": [{"uid", "xm", "icon",
// "userType"}]}}; 1 the caller is no member, 2 no such group.
core::Result<Value> queryCtgNum(const Call& call) {
    Store& store = call.context.store;
    const auto id = readId(call.body["data"]["id"]);
    if (!id) return badInput("\"data\".\"id\" must be a group id");
    // The group's existence is checked first. A group with no members then ends in kNotMember, not
    // kNoSuchGroup.
    auto group = store.query("SELECT id FROM chatGroups WHERE id=?", {*id});
    if (!group) return serverFailure(group.error().message);
    if (group->empty()) return errOnly(kNoSuchGroup);
    auto rows = store.query("SELECT u.uid, u.xm, u.icon, u.utype FROM groupMembers m JOIN users u ON "
                            "u.uid = m.uid WHERE m.groupId=? ORDER BY u.uid",
                            {*id});
    if (!rows) return serverFailure(rows.error().message);
    Value list = Value::array({});
    bool member = false;
    for (const auto& r : *rows) {
        // Membership is taken from the same rows that fill the list, so no extra query is needed.
        // The whole list is built before any refusal.
        member = member || r["uid"].integerValue() == call.uid;
        list.append(Value::object({{"uid", r["uid"].integerValue()},
                                   {"xm", r["xm"].stringValue()},
                                   {"icon", r["icon"].stringValue()},
                                   {"userType", r["utype"].describe()}}));
    }
    if (!member) return errOnly(kNotMember);
    return errWith(0, "data", Value::object({{"id", *id}, {"list", list}}));
}

// {"ssid", "data": {"id": group}} -> {"err": 0, "data": {"id", "name", "type", "icon"}, or null for
// no such group}; 1 the caller is no member.
core::Result<Value> queryCtgInfo(const Call& call) {
    Store& store = call.context.store;
    const auto id = readId(call.body["data"]["id"]);
    if (!id) return badInput("\"data\".\"id\" must be a group id");
    auto rows = store.query("SELECT id, name, type, icon FROM chatGroups WHERE id=?", {*id});
    if (!rows) return serverFailure(rows.error().message);
    // This comes before the membership test, so a missing group gives err 0 with null data to any
    // caller.
    if (rows->empty()) return errWith(0, "data", Value::null());
    if (!store.exists("SELECT 1 FROM groupMembers WHERE groupId=? AND uid=?", {*id, call.uid}))
        return errOnly(kNotMember);
    const Value& r = rows->front();
    return errWith(0, "data",
                   Value::object({{"id", r["id"].integerValue()},
                                  {"name", r["name"].stringValue()},
                                  {"type", r["type"].integerValue()},
                                  {"icon", r["icon"].stringValue()}}));
}

} // namespace

// Every route goes through postWithSession, so handlers take call.uid as the caller.
void GroupRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.postWithSession("/v2/queryCtgList", ResultCodes{}, &queryCtgList);
    routes.postWithSession("/v2/queryCtgNum", ResultCodes{}, &queryCtgNum);
    routes.postWithSession("/v2/queryCtgInfo", ResultCodes{}, &queryCtgInfo);
}

} // namespace standin
