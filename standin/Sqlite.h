#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

// A prepared statement. Parameters are bound by position ("?" only); outside text never
// becomes part of the SQL.
class Statement {
  public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds each value in order: integers and booleans as integers, reals, texts, data as
    // blobs, nothing and null as NULL. Collections cannot be bound.
    core::Status bindAll(const std::vector<foundation::Value>& params);
    // One step: true when a row is ready, false when the statement is done.
    core::Result<bool> step();
    // The current row as a dictionary of column name to value.
    foundation::Value row() const;

  private:
    friend class Database;
    Statement(sqlite3_stmt* stmt, sqlite3* db) : m_stmt(stmt), m_db(db) {}
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

// One SQLite connection. Not thread-safe by itself: its owner serialises the calls.
class Database {
  public:
    Database() = default;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    static core::Result<Database> open(const std::string& path);

    core::Result<Statement> prepare(const std::string& sql);
    // Runs a statement that returns no rows; gives the id of the last inserted row.
    core::Result<std::int64_t> run(const std::string& sql, const std::vector<foundation::Value>& params = {});
    // Runs a query; each row is a dictionary of column name to value.
    core::Result<std::vector<foundation::Value>> query(const std::string& sql,
                                                       const std::vector<foundation::Value>& params = {});
    // Runs several statements without parameters (schema scripts).
    core::Status exec(const std::string& script);
    // Rows changed by the last statement.
    int changes() const;

  private:
    explicit Database(sqlite3* db) : m_db(db) {}
    core::Error lastError(const std::string& what) const;
    sqlite3* m_db = nullptr;
};

} // namespace standin
