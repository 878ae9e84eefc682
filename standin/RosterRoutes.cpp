#include "standin/RosterRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kNothingFound = 5;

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
}

} // namespace standin
