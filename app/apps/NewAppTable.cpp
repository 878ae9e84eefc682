/*
 * Reads and writes the current user's NewApp table through that user's database. Every writer
 * hands its statements to newAppTransaction, which begins a transaction, empties the table if
 * asked, runs the statements, and then commits or rolls back. replaceAll and saveOrder rebuild the
 * whole table. mergeAll updates or inserts rows by appId and leaves every other row alone. rows()
 * reads the table back as text dictionaries sorted by orderId.
 */
#include "apps/NewAppTable.h"

#include "apps/SDHomeGridItemModel.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"

#include <functional>
#include <string>

namespace school {

using foundation::Value;

namespace {

// With INSERT OR REPLACE, a row that clashes with an existing one on a unique key takes that row's
// place instead of failing the transaction. The ten placeholders follow the ten listed columns.
constexpr const char* kInsertNewApp =
    "INSERT OR REPLACE INTO NewApp "
    "(orderId,appId,clientId,platform,userTypes,pkg,name,icon,openUrl,otherName) "
    "VALUES (?,?,?,?,?,?,?,?,?,?)";

// Numbers and texts are stored as they come; anything else (an object, a list) is no value.
Value newAppColumn(const Value& value) {
    return value.isNumber() || value.isText() ? value : Value();
}

// The eight texts are bound first and appId last, for the WHERE clause; mergeAll builds its values
// in this same order.
constexpr const char* kUpdateNewApp =
    "update NewApp set clientId = ?,platform= ?,userTypes= ?,pkg= ?,name= ?,icon= ?,openUrl= ?,otherName= ? "
    "WHERE appId =?";
// There is no orderId here, so a newly merged app has none, and rows() sorts it ahead of the
// ordered ones.
constexpr const char* kInsertNewAppWithoutOrder =
    "INSERT OR REPLACE INTO NewApp (appId,clientId,platform,userTypes,pkg,name,icon,openUrl,otherName) "
    "VALUES (?,?,?,?,?,?,?,?,?)";

// The writes in one transaction, after the table was emptied when emptyFirst.
bool newAppTransaction(const std::function<core::Status(foundation::Database&)>& writes,
                       bool emptyFirst = true) {
    const auto db = Util::getCurrentUserInfo()->db;
    // With no open database, false is returned before anything is begun, and the table stays as it
    // was.
    if (!db || !db->isOpen()) return false;
    if (core::Log::failed(db->exec("BEGIN"))) return false;
    // When emptyFirst is false, as for mergeAll, the status starts out as success and the writes
    // run on the existing rows.
    core::Status status = emptyFirst ? db->run("DELETE FROM  NewApp") : core::Status();
    if (status) status = writes(*db);
    // On any failure, ROLLBACK restores the table as it was before BEGIN. If the rollback itself
    // fails, that is only logged, and the result is still false.
    if (core::Log::failed(status)) {
        core::Log::failed(db->exec("ROLLBACK"));
        return false;
    }
    // A failed COMMIT also counts as nothing changed.
    return !core::Log::failed(db->exec("COMMIT"));
}

} // namespace

bool NewAppTable::replaceAll(const foundation::Array& items) {
    return newAppTransaction([&items](foundation::Database& db) {
        for (const Value& item : items) {
            if (!item.isDictionary()) continue;
            std::vector<Value> values;
            // The service's "id" is stored in the appId column. An item that is not a dictionary
            // was skipped above, so it leaves no row.
            for (const char* key : {"orderId", "id", "clientId", "platform", "userTypes", "pkg", "name",
                                    "icon", "openUrl", "otherName"})
                values.push_back(newAppColumn(item[key]));
            // The first failing insert ends the loop, and its status makes newAppTransaction roll
            // back every row written so far.
            if (auto status = db.runCached(kInsertNewApp, values); !status) return status;
        }
        return core::Status();
    });
}

bool NewAppTable::saveOrder(const std::vector<SDHomeGridItemModel>& tiles) {
    return newAppTransaction([&tiles](foundation::Database& db) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const SDHomeGridItemModel& tile = tiles[i];
            // The orderId is the tile's position as text, so the third tile on screen is stored
            // with "2".
            const std::vector<Value> values{Value(std::to_string(i)),     newAppColumn(tile.ID),
                                            newAppColumn(tile.clientId),  newAppColumn(tile.platform),
                                            newAppColumn(tile.userTypes), newAppColumn(tile.pkg),
                                            newAppColumn(tile.title),     newAppColumn(tile.imageResString),
                                            newAppColumn(tile.openUrl),   newAppColumn(tile.otherName)};
            if (auto status = db.runCached(kInsertNewApp, values); !status) return status;
        }
        return core::Status();
    });
}

bool NewAppTable::mergeAll(const foundation::Array& items) {
    return newAppTransaction(
        [&items](foundation::Database& db) {
            for (const Value& item : items) {
                if (!item.isDictionary()) continue;
                const Value id = newAppColumn(item["id"]);
                // Without an id the row would get a made-up one: an app the service never listed.
                if (!id.isNumber() && !id.isText()) continue;
                std::vector<Value> texts;
                for (const char* key :
                     {"clientId", "platform", "userTypes", "pkg", "name", "icon", "openUrl", "otherName"})
                    texts.push_back(newAppColumn(item[key]));
                // Whether the id is already stored decides between the update and the insert. A
                // failed lookup aborts the whole merge.
                auto found = db.queryCached("SELECT * FROM NewApp WHERE appId =?", {id});
                if (!found) return core::Status(found.error());
                if (!found->empty()) {
                    // The id goes last, for the WHERE clause of kUpdateNewApp.
                    texts.push_back(id);
                    if (auto status = db.runCached(kUpdateNewApp, texts); !status) return status;
                } else {
                    // The id goes first, into the appId column of kInsertNewAppWithoutOrder.
                    texts.insert(texts.begin(), id);
                    if (auto status = db.runCached(kInsertNewAppWithoutOrder, texts); !status) return status;
                }
            }
            return core::Status();
        },
        false);
}

std::vector<Value> NewAppTable::rows() {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db || !db->isOpen()) return {};
    auto found = db->query("SELECT * FROM NewApp ORDER BY orderId");
    // A failed query is logged and gives an empty list, the same as having no database.
    if (core::Log::failed(found ? core::Status() : core::Status(found.error()))) return {};
    std::vector<Value> out;
    for (const Value& row : *found) {
        Value dict = Value::object({});
        for (const char* key : {"orderId", "appId", "clientId", "userTypes", "pkg", "name", "icon", "openUrl",
                                "otherName", "platform"})
            dict.set(key, Value(row[key].stringValue()));
        out.push_back(std::move(dict));
    }
    return out;
}

} // namespace school
