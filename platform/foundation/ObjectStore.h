#pragma once

#include "platform/core/Result.h"

#include <memory>
#include <string>

namespace foundation {

class Database;

// The platform's object store, as far as the app uses it: one SQLite store file for a named
// model, and a context that writes pending changes when saved. The app records no objects
// in it, so a context has changes only when told so.
class ObjectStore {
public:
    // Opens (making when missing) the store file for the model; the file records the
    // model's name.
    static core::Result<std::shared_ptr<ObjectStore>> openSQLiteStore(const std::string& path,
                                                                      const std::string& modelName);
    ~ObjectStore();

    const std::string& path() const;
    const std::string& modelName() const { return m_modelName; }

    bool hasChanges() const { return m_hasChanges; }
    void setHasChanges() { m_hasChanges = true; }
    // Writes the pending changes; afterwards there are none.
    core::Status save();

private:
    ObjectStore(std::shared_ptr<Database> db, std::string modelName);
    std::shared_ptr<Database> m_db;
    std::string m_modelName;
    bool m_hasChanges = false;
};

} // namespace foundation
