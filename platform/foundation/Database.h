#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace foundation {

class Database;

// One prepared statement. Values are only ever bound ("?" parameters, 1-based), never
// pasted into the SQL text.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    Statement& bind(int index, const Value& value); // nothing/null bind NULL; data binds a BLOB
    Statement& bindAll(const std::vector<Value>& values);
    // Steps once: true while a row is available.
    bool step();
    // The outcome of the last step: an error when it failed.
    core::Status status() const;
    // Resets to run again with new bindings.
    void reset();

    int columnCount() const;
    std::string columnName(int index) const;
    bool isNull(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    std::string text(int index) const; // "" for NULL
    Data blob(int index) const;
    // The column as a Value of its stored type.
    Value value(int index) const;
    // The current row as a dictionary by column name.
    Value row() const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_lastCode = 0;
};

// A SQLite connection, owned by whoever opened it (the session owns the per-user one).
class Database {
public:
    static core::Result<std::shared_ptr<Database>> open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }

    // Runs one or more statements that take no values (schema statements).
    core::Status exec(std::string_view sql);
    core::Result<Statement> prepare(std::string_view sql);
    // Prepares, binds and runs a statement that returns no rows.
    core::Status run(std::string_view sql, const std::vector<Value>& values = {});
    // Prepares, binds and collects every row as a dictionary by column name.
    core::Result<std::vector<Value>> query(std::string_view sql, const std::vector<Value>& values = {});
    // The same two with the statement prepared once per text and kept with the connection,
    // for the few fixed texts a caller runs over and over. Never for texts built per call
    // (IN lists): each text stays until the connection closes.
    core::Status runCached(std::string_view sql, const std::vector<Value>& values = {});
    core::Result<std::vector<Value>> queryCached(std::string_view sql, const std::vector<Value>& values = {});
    std::int64_t lastInsertRowId() const;
    int changes() const;
    // Rows inserted, changed or deleted through this connection since it opened. A reader
    // that keeps what it read compares it to see whether anything was written meanwhile.
    std::int64_t totalChanges() const;
    // Inside a transaction (BEGIN without its COMMIT or ROLLBACK yet, or a failed statement's
    // automatic rollback not yet happened).
    bool inTransaction() const;
    // Runs the writes with one commit for them all instead of one each, in a transaction of its
    // own unless one is open already (the writes then belong to it). A failed COMMIT is logged
    // and rolled back; without BEGIN (a closed connection) the writes run as they come.
    void inOneCommit(const std::function<void()>& writes);
    std::string lastError() const;

    // "?, ?, ?" with one placeholder per element, for IN lists.
    static std::string placeholders(std::size_t count);

private:
    Database(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}
    core::Result<Statement*> cached(std::string_view sql);

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::unordered_map<std::string, Statement> m_cached;
};

} // namespace foundation
