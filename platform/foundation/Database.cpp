/*
 * Wraps a SQLite connection and its prepared statements. Database opens the connection and either
 * hands out Statements through prepare or runs them itself through run and query, which bind
 * values by position, step to the end and turn each row into a dictionary keyed by column name.
 * Statements prepared through cached stay in m_cached, keyed by their exact SQL text, and are
 * reset after each use so they can be bound again. A Statement remembers the last SQLite result
 * code: a failed bind or step stops further steps, and status turns that code into an error
 * carrying the connection's message.
 */
#include "platform/foundation/Database.h"

#include "platform/core/Log.h"

#include <sqlite3.h>
#include <utility>

namespace foundation {

// Taking the handles with exchange leaves the source holding null, so its destructor finalizes
// nothing and the statement is owned by one object at a time.
Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_lastCode(other.m_lastCode) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement this object already held is finalized before the other's handles are
        // taken, so overwriting a live Statement does not leave it unfinalized.
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_lastCode = other.m_lastCode;
    }
    return *this;
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

// A failed bind is not returned; it is kept in m_lastCode, where step sees it and refuses to run
// and status reports it. Bool goes in as an integer, so true is stored as 1 and reads back through
// value as an Integer, not a Bool.
Statement& Statement::bind(int index, const Value& v) {
    int rc = SQLITE_OK;
    switch (v.type()) {
    case Value::Type::Nothing:
    case Value::Type::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Value::Type::Bool:
    case Value::Type::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, v.integerValue());
        break;
    case Value::Type::Real:
        rc = sqlite3_bind_double(m_stmt, index, v.doubleValue());
        break;
    case Value::Type::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding outlives the Value; the
        // default case depends on this too, since its text is a local string gone after the
        // switch.
        rc = sqlite3_bind_text(m_stmt, index, v.text().data(), static_cast<int>(v.text().size()),
                               SQLITE_TRANSIENT);
        break;
    case Value::Type::Data:
        rc = sqlite3_bind_blob(m_stmt, index, v.data().data(), static_cast<int>(v.data().size()),
                               SQLITE_TRANSIENT);
        break;
    default: {
        // Collections are stored by their description; callers archive them first.
        const std::string text = v.describe();
        rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    }
    // Only failures are recorded, so a later successful bind does not hide an earlier failed one.
    if (rc != SQLITE_OK) m_lastCode = rc;
    return *this;
}

// Indexes are 1-based as SQLite's are: values[0] fills the first ?, values[2] the third.
Statement& Statement::bindAll(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

bool Statement::step() {
    // Any code other than OK, ROW or DONE is an earlier failure from a bind or a step, and the
    // statement is not stepped again until reset clears it.
    if (m_lastCode != SQLITE_OK && m_lastCode != SQLITE_ROW && m_lastCode != SQLITE_DONE) return false;
    m_lastCode = sqlite3_step(m_stmt);
    return m_lastCode == SQLITE_ROW;
}

core::Status Statement::status() const {
    if (m_lastCode == SQLITE_OK || m_lastCode == SQLITE_ROW || m_lastCode == SQLITE_DONE) return {};
    // The message is read from the connection, which holds the text of its most recent failed
    // call.
    return core::makeError(sqlite3_errmsg(m_db), m_lastCode);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // Clearing the bindings as well means a parameter left unbound on the next run is NULL rather
    // than the previous run's value.
    sqlite3_clear_bindings(m_stmt);
    m_lastCode = SQLITE_OK;
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::string Statement::columnName(int index) const {
    const char* name = sqlite3_column_name(m_stmt, index);
    return name ? name : "";
}

bool Statement::isNull(int index) const {
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

std::int64_t Statement::integer(int index) const {
    return sqlite3_column_int64(m_stmt, index);
}

double Statement::real(int index) const {
    return sqlite3_column_double(m_stmt, index);
}

std::string Statement::text(int index) const {
    // The byte count is taken after sqlite3_column_text, since that call may convert the column
    // and change its length; a NULL column gives an empty string.
    const auto* p = sqlite3_column_text(m_stmt, index);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index)));
}

Data Statement::blob(int index) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, index));
    const int n = sqlite3_column_bytes(m_stmt, index);
    // A zero-length blob comes back as a null pointer, so it too yields empty Data.
    return p ? Data(p, p + n) : Data{};
}

Value Statement::value(int index) const {
    // The column's stored type, not its declared one, chooses the Value; NULL and any other type
    // give Value::null().
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return Value(integer(index));
    case SQLITE_FLOAT:
        return Value(real(index));
    case SQLITE_TEXT:
        return Value(text(index));
    case SQLITE_BLOB:
        return Value(blob(index));
    default:
        return Value::null();
    }
}

Value Statement::row() const {
    Dictionary d;
    for (int i = 0; i < columnCount(); ++i)
        d.set(columnName(i), value(i));
    return Value(std::move(d));
}

core::Result<std::shared_ptr<Database>> Database::open(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // When SQLite returned a handle, the connection's own message is more specific than the
        // generic text for the code; that handle is closed because open can allocate it even on
        // failure.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close(db);
        return core::makeError(path + ": " + message, rc);
    }
    // A locked database is retried for up to 2000 milliseconds before a call fails as busy.
    sqlite3_busy_timeout(db, 2000);
    return std::shared_ptr<Database>(new Database(db, path));
}

Database::~Database() {
    close();
}

void Database::close() {
    m_cached.clear(); // finalized before their connection
    // sqlite3_close_v2 lets the connection close later, rather than fail, if Statements from
    // prepare are still alive.
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

core::Status Database::exec(std::string_view sql) {
    if (!m_db) return core::makeError("database is closed");
    char* err = nullptr;
    // sqlite3_exec needs NUL-terminated text, which a string_view does not promise; prepare
    // instead passes the length.
    const std::string text(sql);
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "unknown error";
        sqlite3_free(err);
        return core::makeError(message);
    }
    return {};
}

core::Result<Statement> Database::prepare(std::string_view sql) {
    if (!m_db) return core::makeError("database is closed");
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return core::makeError(sqlite3_errmsg(m_db), rc);
    // The Statement gets the raw connection pointer for error messages but does not own it.
    return Statement(m_db, stmt);
}

namespace {

core::Status stepToEnd(Statement& stmt, const std::vector<Value>& values) {
    stmt.bindAll(values);
    // Rows are stepped past and dropped; the loop ends on DONE or on the first error, which status
    // then reports.
    while (stmt.step()) {
    }
    return stmt.status();
}

core::Result<std::vector<Value>> collectRows(Statement& stmt, const std::vector<Value>& values) {
    stmt.bindAll(values);
    std::vector<Value> rows;
    while (stmt.step())
        rows.push_back(stmt.row());
    // On an error the rows read so far are dropped and only the error is returned.
    TRY(stmt.status());
    return rows;
}

} // namespace

core::Status Database::run(std::string_view sql, const std::vector<Value>& values) {
    auto stmt = TRY(prepare(sql));
    return stepToEnd(stmt, values);
}

core::Result<std::vector<Value>> Database::query(std::string_view sql, const std::vector<Value>& values) {
    auto stmt = TRY(prepare(sql));
    return collectRows(stmt, values);
}

core::Result<Statement*> Database::cached(std::string_view sql) {
    if (!m_db) return core::makeError("database is closed");
    // The key is the exact text, so texts differing only in spacing get separate statements.
    auto it = m_cached.find(std::string(sql));
    if (it == m_cached.end()) {
        auto prepared = TRY(prepare(sql));
        it = m_cached.emplace(std::string(sql), std::move(prepared)).first;
    }
    // Elements of an unordered_map keep their address across inserts, so the pointer stays valid
    // until close clears the map.
    return &it->second;
}

// A kept statement is reset at once: one left mid-way would keep its read open.
core::Status Database::runCached(std::string_view sql, const std::vector<Value>& values) {
    Statement* stmt = TRY(cached(sql));
    const core::Status status = stepToEnd(*stmt, values);
    // reset runs even after a failed step, clearing the kept error code so the next use starts
    // fresh.
    stmt->reset();
    return status;
}

core::Result<std::vector<Value>> Database::queryCached(std::string_view sql,
                                                       const std::vector<Value>& values) {
    Statement* stmt = TRY(cached(sql));
    // The statement is reset before the rows or the error are returned, whatever the outcome.
    auto rows = collectRows(*stmt, values);
    stmt->reset();
    return rows;
}

std::int64_t Database::lastInsertRowId() const {
    // A closed connection reports 0 rather than passing a null handle to SQLite.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

std::int64_t Database::totalChanges() const {
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

bool Database::inTransaction() const {
    // SQLite reports autocommit off exactly while a transaction is open.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Database::inOneCommit(const std::function<void()>& writes) {
    // own is true only when this call began the transaction; inside an outer one, or when BEGIN
    // fails, the writes are committed by whatever they belong to.
    const bool own = !inTransaction() && exec("BEGIN");
    writes();
    // A failed COMMIT can leave the transaction open, so it is rolled back to return the
    // connection to autocommit.
    if (own && core::Log::failed(exec("COMMIT"))) (void)exec("ROLLBACK");
}

std::string Database::lastError() const {
    return m_db ? sqlite3_errmsg(m_db) : "database is closed";
}

// For 3, the first element adds ?, the next two add , ? each, giving ?, ?, ?; a count of 0 gives
// an empty string.
std::string Database::placeholders(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += i == 0 ? "?" : ", ?";
    return out;
}

} // namespace foundation
