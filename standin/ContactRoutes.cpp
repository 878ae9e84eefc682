#include "standin/ContactRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kNotMember = 1;
constexpr int kNoSuchGroup = 2;

} // namespace

void ContactRoutes::mount(httplib::Server& server, Store& store, Faults& faults) {
    JsonRoutes routes(server, faults, store);

    // {"ssid", "data": {"id": group}} -> {"err": 0, "data": {"id", "list": [{"uid", "xm", "icon",
    // "userType"}]}}; 1 the caller is no member, 2 no such group.
    routes.postWithSession(
        "/v2/queryCtgNum", ResultCodes{},
        [&store](const Value& body, const JsonRoutes::Caller& caller) -> core::Result<Value> {
            const auto id = readId(body["data"]["id"]);
            if (!id) return badInput("\"data\".\"id\" must be a group id");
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
                member = member || r["uid"].integerValue() == caller.uid;
                list.append(Value::object({{"uid", r["uid"].integerValue()},
                                           {"xm", r["xm"].stringValue()},
                                           {"icon", r["icon"].stringValue()},
                                           {"userType", r["utype"].describe()}}));
            }
            if (!member) return errOnly(kNotMember);
            return errWith(0, "data", Value::object({{"id", *id}, {"list", list}}));
        });
}

} // namespace standin
