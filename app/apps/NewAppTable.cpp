#include "apps/NewAppTable.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"

#include <functional>
#include <string>

namespace school {

using foundation::Value;

namespace {

constexpr const char* kInsertNewApp =
    "INSERT OR REPLACE INTO NewApp "
    "(orderId,appId,clientId,platform,userTypes,pkg,name,icon,openUrl,otherName) "
    "VALUES (?,?,?,?,?,?,?,?,?,?)";

// Numbers and texts are stored as they come; anything else (an object, a list) is no value.
Value newAppColumn(const Value& value) {
    return value.isNumber() || value.isText() ? value : Value();
}

bool newAppTransaction(const std::function<core::Status(foundation::Database&)>& writes) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db || !db->isOpen()) return false;
    if (core::Log::failed(db->exec("BEGIN"))) return false;
    core::Status status = db->run("DELETE FROM  NewApp");
    if (status) status = writes(*db);
    if (core::Log::failed(status)) {
        core::Log::failed(db->exec("ROLLBACK"));
        return false;
    }
    return !core::Log::failed(db->exec("COMMIT"));
}

} // namespace

bool NewAppTable::replaceAll(const foundation::Array& items) {
    return newAppTransaction([&items](foundation::Database& db) {
        for (const Value& item : items) {
            if (!item.isDictionary()) continue;
            std::vector<Value> values;
            for (const char* key : {"orderId", "id", "clientId", "platform", "userTypes", "pkg", "name",
                                    "icon", "openUrl", "otherName"})
                values.push_back(newAppColumn(item[key]));
            if (auto status = db.runCached(kInsertNewApp, values); !status) return status;
        }
        return core::Status();
    });
}

std::vector<Value> NewAppTable::rows() {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db || !db->isOpen()) return {};
    auto found = db->query("SELECT * FROM NewApp ORDER BY orderId");
    if (core::Log::failed(found ? core::Status() : core::Status(found.error()))) return {};
    std::vector<Value> out;
    for (const Value& row : *found) {
        Value dict = Value::object({});
        for (const char* key : {"orderId", "appId", "clientId", "userTypes", "name", "icon", "openUrl",
                                "otherName", "platform"})
            dict.set(key, Value(row[key].stringValue()));
        out.push_back(std::move(dict));
    }
    return out;
}

} // namespace school
