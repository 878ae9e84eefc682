/*
 * Opens a SQLite-backed store for a named model and keeps one pending-changes flag that save
 * clears. openSQLiteStore makes sure the file has a metadata table that holds the model's name,
 * and save turns the flag into one database transaction.
 */
#include "platform/foundation/ObjectStore.h"

#include "platform/foundation/Database.h"

namespace foundation {

ObjectStore::ObjectStore(std::shared_ptr<Database> db, std::string modelName)
    : m_db(std::move(db)), m_modelName(std::move(modelName)) {}

ObjectStore::~ObjectStore() = default;

core::Result<std::shared_ptr<ObjectStore>> ObjectStore::openSQLiteStore(const std::string& path,
                                                                        const std::string& modelName) {
    auto db = TRY(Database::open(path));
    TRY(db->exec("CREATE TABLE IF NOT EXISTS store_metadata (model TEXT NOT NULL)"));
    const auto rows = TRY(db->query("SELECT model FROM store_metadata"));
    // The name is written only into an empty table; a file that already has a row keeps the name
    // it was made with.
    if (rows.empty()) TRY(db->run("INSERT INTO store_metadata (model) VALUES (?)", {Value(modelName)}));
    return std::shared_ptr<ObjectStore>(new ObjectStore(std::move(db), modelName));
}

const std::string& ObjectStore::path() const {
    return m_db->path();
}

core::Status ObjectStore::save() {
    if (!m_hasChanges) return core::Status::success();
    // Nothing is recorded yet: a save is one empty transaction, which still proves the file
    // writable.
    if (auto status = m_db->exec("BEGIN IMMEDIATE; COMMIT;"); !status) return status;
    // Cleared only after the transaction succeeds, so after a failed save hasChanges stays true
    // and the next save tries again.
    m_hasChanges = false;
    return core::Status::success();
}

} // namespace foundation
