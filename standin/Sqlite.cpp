/*
 * Wraps the SQLite C interface. Database owns one connection and hands out Statements, each owning
 * a prepared statement and keeping the connection pointer only to read error messages. run and
 * query take the same path: prepare, bind every parameter by position, then step until done. query
 * also turns each row into a dictionary. Both types are move-only; a moved-from object holds null,
 * and its destructor does nothing.
 */
#include "standin/Sqlite.h"

#include <sqlite3.h>
#include <utility>

namespace standin {

using foundation::Value;

Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(std::exchange(other.m_db, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement being replaced is finalized first; overwriting the pointer alone would
        // leak it.
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

core::Status Statement::bindAll(const std::vector<Value>& params) {
    // The count must match exactly, so both missing and extra values are rejected rather than
    // leaving some parameters unbound.
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != static_cast<int>(params.size()))
        return core::makeError("statement expects " + std::to_string(expected) + " parameters, got " +
                               std::to_string(params.size()));
    for (int i = 0; i < expected; ++i) {
        const Value& v = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Nothing:
        case Value::Type::Null:
            // SQLite numbers parameters from 1, hence i + 1.
            rc = sqlite3_bind_null(m_stmt, i + 1);
            break;
        case Value::Type::Bool:
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.integerValue());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(m_stmt, i + 1, v.doubleValue());
            break;
        case Value::Type::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the Value may go away before
            // the statement is stepped.
            rc = sqlite3_bind_text(m_stmt, i + 1, v.text().data(), static_cast<int>(v.text().size()),
                                   SQLITE_TRANSIENT);
            break;
        case Value::Type::Data:
            rc = sqlite3_bind_blob(m_stmt, i + 1, v.data().data(), static_cast<int>(v.data().size()),
                                   SQLITE_TRANSIENT);
            break;
        case Value::Type::Array:
        case Value::Type::Dictionary:
            return core::makeError("a collection cannot be bound");
        }
        // The first failed bind ends the loop, with SQLite's message and result code in the error.
        if (rc != SQLITE_OK) return core::makeError(sqlite3_errmsg(m_db), rc);
    }
    return {};
}

core::Result<bool> Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    // Any other result code, such as a constraint failure, becomes an error carrying the
    // connection's message and the code.
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return core::makeError(sqlite3_errmsg(m_db), rc);
}

Value Statement::row() const {
    Value out = Value::object({});
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
        const std::string name = sqlite3_column_name(m_stmt, i);
        // The type is that of this row's value, not the column's declared type, so one column can
        // give different Value types from row to row. SQL NULL falls to the default case.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            out.set(name, Value(static_cast<long long>(sqlite3_column_int64(m_stmt, i))));
            break;
        case SQLITE_FLOAT:
            out.set(name, Value(sqlite3_column_double(m_stmt, i)));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            out.set(name,
                    Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i)))));
            break;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, i));
            out.set(name, Value(foundation::Data(bytes, bytes + sqlite3_column_bytes(m_stmt, i))));
            break;
        }
        default:
            out.set(name, Value::null());
            break;
        }
    }
    return out;
}

Database::Database(Database&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (m_db) sqlite3_close(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

Database::~Database() {
    if (m_db) sqlite3_close(m_db);
}

core::Result<Database> Database::open(const std::string& path) {
    sqlite3* db = nullptr;
    // The file is created if it does not exist.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may return a handle even when opening fails. Its message is read before the
        // handle is closed. A null handle means it could not allocate one.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return core::makeError(path + ": " + message, rc);
    }
    Database out(db);
    // SQLite enforces foreign keys only on connections that turn them on, so every open does. WAL
    // lets readers go on while a writer writes.
    if (auto s = out.exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;"); !s) return s.error();
    return out;
}

core::Error Database::lastError(const std::string& what) const {
    return core::makeError(what + ": " + sqlite3_errmsg(m_db), sqlite3_errcode(m_db));
}

core::Result<Statement> Database::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return lastError("prepare");
    return Statement(stmt, m_db);
}

core::Result<std::int64_t> Database::run(const std::string& sql, const std::vector<Value>& params) {
    auto stmt = prepare(sql);
    if (!stmt) return stmt.error();
    if (auto s = stmt->bindAll(params); !s) return s.error();
    for (;;) {
        auto more = stmt->step();
        if (!more) return more.error();
        if (!*more) break;
    }
    // The id is the connection's last insert, so a statement that inserted nothing gives the id of
    // an earlier insert, or 0 if there was none.
    return static_cast<std::int64_t>(sqlite3_last_insert_rowid(m_db));
}

core::Result<std::vector<Value>> Database::query(const std::string& sql, const std::vector<Value>& params) {
    auto stmt = prepare(sql);
    if (!stmt) return stmt.error();
    if (auto s = stmt->bindAll(params); !s) return s.error();
    std::vector<Value> rows;
    for (;;) {
        auto more = stmt->step();
        if (!more) return more.error();
        if (!*more) break;
        // row() is read only after step has reported a row.
        rows.push_back(stmt->row());
    }
    return rows;
}

core::Status Database::exec(const std::string& script) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        // SQLite allocates the message, and it must be freed with sqlite3_free.
        sqlite3_free(message);
        return core::makeError("exec: " + text);
    }
    return {};
}

int Database::changes() const {
    // Counts the rows of the most recent INSERT, UPDATE or DELETE finished on this connection.
    return sqlite3_changes(m_db);
}

} // namespace standin
