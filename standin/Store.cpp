#include "standin/Store.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

using foundation::Database;
using foundation::Value;

namespace {

// Every statement is IF NOT EXISTS, so running the script on each open changes nothing in a folder
// that already has the tables. CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so
// columns added later come from the ALTERs in createSchema.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS schools (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS classes (id INTEGER PRIMARY KEY, schoolId INTEGER NOT NULL REFERENCES schools(id),
    name TEXT NOT NULL, headTeacherUid INTEGER);
CREATE TABLE IF NOT EXISTS users (uid INTEGER PRIMARY KEY, account TEXT NOT NULL UNIQUE,
    passwordHash TEXT NOT NULL, xm TEXT NOT NULL, nick TEXT NOT NULL, xbm INTEGER NOT NULL,
    sjhm TEXT NOT NULL, utype INTEGER NOT NULL, icon TEXT NOT NULL DEFAULT '',
    topIcon TEXT NOT NULL DEFAULT '', xjh TEXT NOT NULL DEFAULT '', schoolId INTEGER REFERENCES schools(id),
    classId INTEGER REFERENCES classes(id), disabled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS courses (id INTEGER PRIMARY KEY, classId INTEGER NOT NULL REFERENCES classes(id),
    name TEXT NOT NULL, teacherUid INTEGER REFERENCES users(uid));
CREATE TABLE IF NOT EXISTS guardians (parentUid INTEGER NOT NULL REFERENCES users(uid),
    studentUid INTEGER NOT NULL REFERENCES users(uid), relation TEXT NOT NULL,
    PRIMARY KEY (parentUid, studentUid));
CREATE TABLE IF NOT EXISTS friends (uid INTEGER NOT NULL REFERENCES users(uid),
    friendUid INTEGER NOT NULL REFERENCES users(uid), PRIMARY KEY (uid, friendUid));
CREATE TABLE IF NOT EXISTS chatGroups (id INTEGER PRIMARY KEY, name TEXT NOT NULL,
    ownerUid INTEGER NOT NULL REFERENCES users(uid), type INTEGER NOT NULL DEFAULT 0, icon TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS groupMembers (groupId INTEGER NOT NULL REFERENCES chatGroups(id),
    uid INTEGER NOT NULL REFERENCES users(uid), PRIMARY KEY (groupId, uid));
CREATE TABLE IF NOT EXISTS notices (id INTEGER PRIMARY KEY, category INTEGER NOT NULL, icon TEXT NOT NULL,
    deleteAfterOpen INTEGER NOT NULL, operationType INTEGER NOT NULL, time TEXT NOT NULL, title TEXT NOT NULL,
    subTitle TEXT NOT NULL, msg TEXT NOT NULL, relateType TEXT NOT NULL, relateId TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS noticeRecipients (noticeId INTEGER NOT NULL REFERENCES notices(id),
    uid INTEGER NOT NULL REFERENCES users(uid), PRIMARY KEY (noticeId, uid));
CREATE TABLE IF NOT EXISTS sessions (ssid TEXT PRIMARY KEY, uid INTEGER NOT NULL REFERENCES users(uid),
    createdAt TEXT NOT NULL, valid INTEGER NOT NULL DEFAULT 1, payloadKey TEXT NOT NULL DEFAULT '',
    expiresAt INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS files (key TEXT PRIMARY KEY, location TEXT NOT NULL, ownerUid INTEGER NOT NULL,
    contentType TEXT NOT NULL, size INTEGER NOT NULL, createdAt TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS devices (deviceID TEXT NOT NULL, uid INTEGER NOT NULL, deviceToken TEXT NOT NULL,
    appVersion TEXT NOT NULL, systemVersion TEXT NOT NULL, deviceModel TEXT NOT NULL, updatedAt TEXT NOT NULL,
    PRIMARY KEY (deviceID, uid));
CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, sender INTEGER NOT NULL,
    destId INTEGER NOT NULL, destType INTEGER NOT NULL, msgType INTEGER NOT NULL, content TEXT NOT NULL,
    hash TEXT NOT NULL, sendTime TEXT NOT NULL, storedAt INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS messagesBySenderAndHash ON messages (sender, hash);
CREATE INDEX IF NOT EXISTS sessionsOfUser ON sessions (uid);
-- destType is the message's: each recipient has a queue per destination type (below).
CREATE TABLE IF NOT EXISTS deliveries (messageId INTEGER NOT NULL REFERENCES messages(id),
    recipient INTEGER NOT NULL, delivered INTEGER NOT NULL DEFAULT 0, destType INTEGER NOT NULL,
    PRIMARY KEY (messageId, recipient));
DROP INDEX IF EXISTS deliveriesPending;
CREATE TABLE IF NOT EXISTS friendRequests (fromUid INTEGER NOT NULL REFERENCES users(uid),
    toUid INTEGER NOT NULL REFERENCES users(uid), authed INTEGER NOT NULL, time TEXT NOT NULL,
    PRIMARY KEY (fromUid, toUid));
CREATE TABLE IF NOT EXISTS activationCodes (code TEXT PRIMARY KEY, studentUid INTEGER NOT NULL REFERENCES users(uid),
    valid INTEGER NOT NULL, type INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS feedback (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, content TEXT NOT NULL,
    hash TEXT NOT NULL, time TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS banners (id INTEGER PRIMARY KEY, showType INTEGER NOT NULL, fileKey TEXT NOT NULL,
    link TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS apps (id INTEGER PRIMARY KEY, orderId INTEGER NOT NULL, clientId TEXT NOT NULL,
    platform TEXT NOT NULL, userTypes TEXT NOT NULL, pkg TEXT NOT NULL, name TEXT NOT NULL, otherName TEXT NOT NULL,
    openUrl TEXT NOT NULL, iconKey TEXT NOT NULL, withdrawn INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS webPages (path TEXT PRIMARY KEY, title TEXT NOT NULL, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS guidePages (id INTEGER PRIMARY KEY, version INTEGER NOT NULL, startTime TEXT NOT NULL,
    endTime TEXT NOT NULL, showTime INTEGER NOT NULL, fileName TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS posts (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL REFERENCES users(uid),
    range INTEGER NOT NULL, content TEXT NOT NULL, files TEXT NOT NULL, sendTime TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS postPraise (postId INTEGER NOT NULL REFERENCES posts(id),
    uid INTEGER NOT NULL REFERENCES users(uid), PRIMARY KEY (postId, uid));
CREATE TABLE IF NOT EXISTS postComments (id INTEGER PRIMARY KEY AUTOINCREMENT, postId INTEGER NOT NULL
    REFERENCES posts(id), uid INTEGER NOT NULL REFERENCES users(uid), content TEXT NOT NULL, sendTime TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS postCommentsOfPost ON postComments (postId, id);
)sql";

// The columns that userFromRow reads; user lookups select exactly these, not the whole row.
constexpr const char* kUserColumns =
    "uid, account, passwordHash, xm, nick, xbm, sjhm, utype, icon, topIcon, disabled";

// Fills only the fields named in kUserColumns.
User userFromRow(const Value& r) {
    User u;
    u.uid = r["uid"].integerValue();
    u.account = r["account"].stringValue();
    u.passwordHash = r["passwordHash"].stringValue();
    u.xm = r["xm"].stringValue();
    u.nick = r["nick"].stringValue();
    u.xbm = r["xbm"].intValue();
    u.sjhm = r["sjhm"].stringValue();
    u.utype = r["utype"].intValue();
    u.icon = r["icon"].stringValue();
    u.topIcon = r["topIcon"].stringValue();
    u.disabled = r["disabled"].intValue() != 0;
    return u;
}

// Seconds since the epoch, the unit of sessions.expiresAt.
std::int64_t nowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Lowercases byte by byte, so a digest sent in upper-case hex gives the same record and the same
// key as one in lower case.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A session's payload key is the MD5 hex of the lowercased digest, so it changes only when the
// password changes.
std::string payloadKeyOf(std::string_view digest) {
    return crypto::md5Hex(lower(digest));
}

bool hasColumn(Database& db, const char* table, const char* column) {
    auto rows = db.query(std::string("PRAGMA table_info(") + table + ")");
    if (!rows) return false;
    return std::any_of(rows->begin(), rows->end(),
                       [column](const Value& r) { return r["name"].stringValue() == column; });
}

// digestMatches expects the hash field to hold twice kHashBytes hex characters, that is 64.
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kSaltBytes = 16;

// The record is "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The 16 salt bytes give 32 hex
// characters and the 32 hash bytes give 64. A new salt on each call makes two records of the same
// digest differ.
std::string makeRecord(std::string_view digest, int iterations) {
    const foundation::Data salt = crypto::randomBytes(kSaltBytes);
    const foundation::Data hash = crypto::pbkdf2Sha256(lower(digest), salt, iterations, kHashBytes);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + crypto::hex(salt) + "$" + crypto::hex(hash);
}

// Reads only digits and lower-case a to f; an odd length or any other character gives nullopt.
// Example: "0a" gives one byte of 10, while "0A" gives nullopt.
std::optional<foundation::Data> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    foundation::Data out;
    out.reserve(text.size() / 2);
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

} // namespace

core::Result<std::unique_ptr<Store>> Store::open(const std::string& dataDir, StoreOptions options) {
    std::error_code ec;
    // create_directories reports no error for a folder that already exists, so an existing data
    // folder opens as a new one does.
    for (const auto& dir : {dataDir, dataDir + "/files", dataDir + "/guide"}) {
        std::filesystem::create_directories(dir, ec);
        if (ec) return core::makeError(dir + ": " + ec.message());
    }
    // The folder holds live session ids and password records: its owner's alone.
    if (::chmod(dataDir.c_str(), 0700) != 0) return core::makeError(dataDir + ": cannot make it owner-only");
    const std::string path = dataDir + "/standin.db";
    // Made owner-only before SQLite opens it; its journal files take the same mode.
    if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    ::chmod(path.c_str(), 0600);
    auto db = Database::open(path);
    if (!db) return db.error();
    if (auto s = db.value()->exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;"); !s)
        return s.error();
    std::unique_ptr<Store> store(new Store(dataDir, std::move(db.value()), options));
    // migrate runs before createSchema. On a new folder there is no users table yet, so hasColumn
    // finds no passwordMd5 and migrate does nothing.
    if (auto s = store->migrate(); !s) return s.error();
    if (auto s = store->createSchema(); !s) return s.error();
    return store;
}

core::Status Store::createSchema() {
    std::lock_guard lock(m_mutex);
    if (auto s = m_db->exec(kSchema); !s) return s;
    // Columns added to tables that older data folders already have.
    if (!hasColumn(*m_db, "chatGroups", "type"))
        if (auto s = m_db->exec("ALTER TABLE chatGroups ADD COLUMN type INTEGER NOT NULL DEFAULT 0;"
                                "ALTER TABLE chatGroups ADD COLUMN icon TEXT NOT NULL DEFAULT '';");
            !s)
            return s;
    if (!hasColumn(*m_db, "classes", "headTeacherUid"))
        if (auto s = m_db->exec("ALTER TABLE classes ADD COLUMN headTeacherUid INTEGER;"); !s) return s;
    // Codes of older folders are all parents' codes.
    if (!hasColumn(*m_db, "activationCodes", "type"))
        if (auto s = m_db->exec("ALTER TABLE activationCodes ADD COLUMN type INTEGER NOT NULL DEFAULT 1;");
            !s)
            return s;
    if (!hasColumn(*m_db, "messages", "storedAt"))
        if (auto s = m_db->exec("ALTER TABLE messages ADD COLUMN storedAt INTEGER NOT NULL DEFAULT 0;"); !s)
            return s;
    // The new column and the values copied from each delivery's message go in one transaction, so
    // a failure leaves neither. A delivery whose message no longer exists keeps 0.
    if (!hasColumn(*m_db, "deliveries", "destType"))
        if (auto s = inTransaction([&] {
                return m_db->exec(
                    "ALTER TABLE deliveries ADD COLUMN destType INTEGER NOT NULL DEFAULT 0;"
                    "UPDATE deliveries SET destType=(SELECT m.destType FROM messages m WHERE m.id=messageId) "
                    "WHERE messageId IN (SELECT id FROM messages);");
            });
            !s)
            return s;
    // The waiting messages of each recipient by destination type, in id order: a page is a seek
    // to the first of its type, read up to its LIMIT, so the group pass does not walk every
    // friend message waiting before it finds none. Only waiting ones: a delivered message
    // leaves it, and an acknowledgement marks its ids through the primary key.
    return m_db->exec("CREATE INDEX IF NOT EXISTS deliveriesWaitingByType ON deliveries "
                      "(recipient, destType, messageId) WHERE delivered=0;"
                      "DROP INDEX IF EXISTS deliveriesPendingInOrder;");
}

// Data folders made before password records and session keys existed: each stored digest
// becomes a record, each live session gets its payload key, and devices become per user.
core::Status Store::migrate() {
    std::lock_guard lock(m_mutex);
    Database& db = *m_db;
    // Only a folder whose users table still has passwordMd5 is converted. The conversion drops
    // that column, so later opens skip this step.
    if (!hasColumn(db, "users", "passwordMd5")) return {};
    // Everything runs in one transaction, so a failure anywhere leaves the folder in its old
    // layout, to be converted again at the next open.
    return inTransaction([&]() -> core::Status {
        if (auto s = db.exec("ALTER TABLE sessions ADD COLUMN payloadKey TEXT NOT NULL DEFAULT '';"
                             "ALTER TABLE sessions ADD COLUMN expiresAt INTEGER NOT NULL DEFAULT 0;"
                             "ALTER TABLE users ADD COLUMN passwordHash TEXT NOT NULL DEFAULT '';");
            !s)
            return s;
        auto users = db.query("SELECT uid, passwordMd5 FROM users");
        if (!users) return users.error();
        // Each user's stored digest becomes a record at the current iteration count. His valid
        // sessions get the key of that digest and a full lifetime counted from now.
        for (const auto& u : *users) {
            const std::string digest = u["passwordMd5"].stringValue();
            if (auto s = db.run("UPDATE users SET passwordHash=? WHERE uid=?",
                                {makeRecord(digest, m_options.passwordHashIterations), u["uid"]});
                !s)
                return s;
            if (auto s =
                    db.run("UPDATE sessions SET payloadKey=?, expiresAt=? WHERE uid=? AND valid=1",
                           {payloadKeyOf(digest), nowSeconds() + m_options.sessionLifetimeSeconds, u["uid"]});
                !s)
                return s;
        }
        // devices is rebuilt because SQLite cannot change a primary key in place. SELECT * copies
        // by position, so the old table must have these seven columns in this order.
        return db.exec(
            "ALTER TABLE users DROP COLUMN passwordMd5;"
            "ALTER TABLE devices RENAME TO oldDevices;"
            "CREATE TABLE devices (deviceID TEXT NOT NULL, uid INTEGER NOT NULL, deviceToken TEXT NOT NULL,"
            " appVersion TEXT NOT NULL, systemVersion TEXT NOT NULL, deviceModel TEXT NOT NULL,"
            " updatedAt TEXT NOT NULL, PRIMARY KEY (deviceID, uid));"
            "INSERT INTO devices SELECT * FROM oldDevices; DROP TABLE oldDevices;");
    });
}

bool Store::isSeeded() {
    std::lock_guard lock(m_mutex);
    // The folder counts as seeded once meta has a "seeded" row; a failed query counts as not
    // seeded.
    auto rows = query("SELECT value FROM meta WHERE key=?", {"seeded"});
    return rows && !rows->empty();
}

// Transaction control goes through kept statements: a long connection opens a savepoint per
// frame, and preparing its text each time was a fifth of the server's work.
core::Status Store::inTransaction(const std::function<core::Status()>& fn) {
    // Savepoint names follow the depth: a call nested once uses "s1", a call nested twice "s2".
    // The caller holds m_mutex, which serialises m_depth and the connection.
    const std::string savepoint = "s" + std::to_string(m_depth);
    // BEGIN IMMEDIATE takes the write lock at the start. If BEGIN or SAVEPOINT fails, m_depth is
    // unchanged and fn never runs.
    if (auto s = m_db->runCached(m_depth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint); !s) return s;
    ++m_depth;
    core::Status result = fn();
    --m_depth;
    if (m_depth == 0) {
        // Only the outermost call commits. If COMMIT fails, the transaction is rolled back and the
        // result carries that error.
        if (result) result = m_db->runCached("COMMIT");
        if (!result) (void)m_db->runCached("ROLLBACK");
    } else {
        // A failed inner call rolls back only to its own savepoint and returns its error. RELEASE
        // then removes the savepoint in either case, and the enclosing call decides whether all of
        // it commits.
        if (!result) (void)m_db->runCached("ROLLBACK TO " + savepoint);
        (void)m_db->runCached("RELEASE " + savepoint);
    }
    return result;
}

core::Status Store::transaction(const std::function<core::Status(Database&)>& fn) {
    std::lock_guard lock(m_mutex);
    core::Status result = inTransaction([&] { return fn(*m_db); });
    // fn gets the connection itself and can change users directly, so both user caches are emptied
    // whatever the outcome.
    m_users.clear();
    m_uidOfAccount.clear();
    return result;
}

core::Status Store::batch(const std::function<core::Status()>& fn) {
    std::lock_guard lock(m_mutex);
    // Unlike transaction, this leaves the user caches as they are.
    return inTransaction(fn);
}

core::Result<std::vector<Value>> Store::query(std::string_view sql, const std::vector<Value>& params) {
    std::lock_guard lock(m_mutex);
    return m_db->queryCached(sql, params);
}

core::Status Store::run(std::string_view sql, const std::vector<Value>& params) {
    std::lock_guard lock(m_mutex);
    return m_db->runCached(sql, params);
}

bool Store::exists(std::string_view sql, const std::vector<Value>& params) {
    auto rows = query(sql, params);
    return rows && !rows->empty();
}

// Callers already hold m_mutex. A found user fills both maps, so later lookups by either uid or
// account skip the database.
std::optional<User> Store::cachedUser(std::string_view sql, const Value& key) {
    auto rows = query(sql, {key});
    if (!rows || rows->empty()) return std::nullopt;
    User u = userFromRow(rows->front());
    m_users[u.uid] = u;
    m_uidOfAccount[u.account] = u.uid;
    return u;
}

std::optional<User> Store::userByAccount(const std::string& account) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_uidOfAccount.find(account); it != m_uidOfAccount.end()) return m_users.at(it->second);
    // Built once, on the first call.
    static const std::string sql = std::string("SELECT ") + kUserColumns + " FROM users WHERE account=?";
    return cachedUser(sql, account);
}

std::optional<User> Store::userByUid(std::int64_t uid) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_users.find(uid); it != m_users.end()) return it->second;
    static const std::string sql = std::string("SELECT ") + kUserColumns + " FROM users WHERE uid=?";
    return cachedUser(sql, uid);
}

std::string Store::passwordRecord(std::string_view digest) const {
    return makeRecord(digest, m_options.passwordHashIterations);
}

// Checks a client's digest against a stored record. The record is split on '$' into exactly four
// parts, and the first must name the scheme.
bool Store::digestMatches(std::string_view digest, const std::string& record) {
    std::vector<std::string> parts;
    std::stringstream ss(record);
    for (std::string part; std::getline(ss, part, '$');)
        parts.push_back(part);
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    char* end = nullptr;
    const long iterations = std::strtol(parts[1].c_str(), &end, 10);
    const auto salt = fromHex(parts[2]);
    // A non-empty tail left by strtol rejects a field such as "12x". The iteration count must lie
    // between 1 and 10,000,000, the salt must be valid lower-case hex, and the hash must be 64
    // characters.
    if (*end != '\0' || iterations < 1 || iterations > 10'000'000 || !salt ||
        parts[3].size() != 2 * kHashBytes)
        return false;
    // The digest is hashed again with the record's own salt and iteration count, so records made
    // with an older count still verify.
    const auto hash = crypto::pbkdf2Sha256(lower(digest), *salt, static_cast<int>(iterations), kHashBytes);
    return crypto::constantTimeEquals(crypto::hex(hash), parts[3]);
}

core::Result<std::string> Store::createSession(std::int64_t uid, std::string_view digest) {
    std::lock_guard lock(m_mutex);
    // 16 random bytes give a 32-character session id.
    const std::string ssid = randomHex(16);
    // A user's rows are bounded however often he logs in: the ended ones go, and past the bound
    // the oldest live one ends with them.
    auto done = inTransaction([&]() -> core::Status {
        // First the user's ended and expired rows are deleted.
        if (auto s =
                run("DELETE FROM sessions WHERE uid=? AND (valid=0 OR expiresAt<=?)", {uid, nowSeconds()});
            !s)
            return s;
        if (auto s = run(
                "INSERT INTO sessions (ssid,uid,createdAt,valid,payloadKey,expiresAt) VALUES (?,?,?,1,?,?)",
                {ssid, uid, nowText(), payloadKeyOf(digest),
                 nowSeconds() + m_options.sessionLifetimeSeconds});
            !s)
            return s;
        // Keeps only the sessionsPerUser newest rows of the user, by rowid. Example: with a bound
        // of 3 and 3 live sessions, a fourth log-in inserts a row and deletes the oldest one.
        return run("DELETE FROM sessions WHERE uid=? AND rowid NOT IN "
                   "(SELECT rowid FROM sessions WHERE uid=? ORDER BY rowid DESC LIMIT ?)",
                   {uid, uid, static_cast<std::int64_t>(m_options.sessionsPerUser)});
    });
    if (!done) return done.error();
    return ssid;
}

std::optional<SessionInfo> Store::session(const std::string& ssid) {
    // An empty id is answered without a query.
    if (ssid.empty()) return std::nullopt;
    std::lock_guard lock(m_mutex);
    // A session past expiresAt is not found here, though its row stays until the user's next
    // createSession deletes it.
    auto rows =
        query("SELECT uid, payloadKey, expiresAt FROM sessions WHERE ssid=? AND valid=1 AND expiresAt>?",
              {ssid, nowSeconds()});
    if (!rows || rows->empty()) return std::nullopt;
    const Value& row = rows->front();
    return SessionInfo{row["uid"].integerValue(), row["payloadKey"].stringValue(),
                       row["expiresAt"].integerValue()};
}

std::optional<std::int64_t> Store::sessionUser(const std::string& ssid) {
    const auto s = session(ssid);
    if (!s) return std::nullopt;
    return s->uid;
}

core::Result<std::vector<std::string>> Store::changePassword(std::int64_t uid, const std::string& ssid,
                                                             std::string_view digest) {
    // The slow PBKDF2 record is computed before the mutex is taken, so it does not hold up other
    // callers.
    const std::string record = passwordRecord(digest);
    std::lock_guard lock(m_mutex);
    std::vector<std::string> ended;
    auto done = inTransaction([&]() -> core::Status {
        if (auto s = run("UPDATE users SET passwordHash=? WHERE uid=?", {record, uid}); !s) return s;
        // The session that changes the password stays valid, with a key made from the new digest.
        if (auto s = run("UPDATE sessions SET payloadKey=? WHERE ssid=? AND uid=? AND valid=1",
                         {payloadKeyOf(digest), ssid, uid});
            !s)
            return s;
        // Whoever held the old password may hold another session: they all end.
        auto others = query("UPDATE sessions SET valid=0, payloadKey='' WHERE uid=? AND ssid<>? AND valid=1 "
                            "RETURNING ssid",
                            {uid, ssid});
        if (!others) return others.error();
        // The ids of the sessions ended here go back to the caller.
        for (const auto& r : *others)
            ended.push_back(r["ssid"].stringValue());
        return {};
    });
    // The kept row holds the old record.
    m_users.erase(uid);
    // m_uidOfAccount is cleared whole, not by one entry: an entry left pointing at the erased uid
    // would make userByAccount's at() throw.
    m_uidOfAccount.clear();
    // The caches are cleared even when the transaction failed.
    if (!done) return done.error();
    return ended;
}

bool Store::endSession(const std::string& ssid) {
    std::lock_guard lock(m_mutex);
    // The key goes with the session: nothing derived from a password outlives its log-in.
    auto done = run("UPDATE sessions SET valid=0, payloadKey='' WHERE ssid=? AND valid=1 AND expiresAt>?",
                    {ssid, nowSeconds()});
    // changes() reads this UPDATE, since the mutex keeps other statements out between the two
    // calls. An unknown, ended or expired session gives false.
    return done && m_db->changes() > 0;
}

std::vector<std::string> Store::sessionsOf(std::int64_t uid) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Live sessions, oldest first.
    auto rows = query("SELECT ssid FROM sessions WHERE uid=? AND valid=1 AND expiresAt>? ORDER BY rowid",
                      {uid, nowSeconds()});
    if (rows)
        for (const auto& r : *rows)
            out.push_back(r["ssid"].stringValue());
    return out;
}

core::Result<bool> Store::recordDevice(std::int64_t uid, const Value& fields,
                                       const std::function<bool()>& mayAdd) {
    std::lock_guard lock(m_mutex);
    const std::string deviceID = fields["deviceID"].stringValue();
    // mayAdd is asked only when the (deviceID, uid) pair is new, and a refusal returns false
    // without writing. A known pair is always updated, and with no mayAdd every device is
    // recorded.
    if (mayAdd && !exists("SELECT 1 FROM devices WHERE deviceID=? AND uid=?", {deviceID, uid}) && !mayAdd())
        return false;
    // Insert or update. The request's "version" field is stored as appVersion.
    auto done =
        run("INSERT INTO devices (deviceID,uid,deviceToken,appVersion,systemVersion,deviceModel,updatedAt) "
            "VALUES (?,?,?,?,?,?,?) ON CONFLICT(deviceID,uid) DO UPDATE SET "
            "deviceToken=excluded.deviceToken, appVersion=excluded.appVersion, "
            "systemVersion=excluded.systemVersion, deviceModel=excluded.deviceModel, "
            "updatedAt=excluded.updatedAt",
            {deviceID, uid, fields["deviceToken"].stringValue(), fields["version"].stringValue(),
             fields["systemVersion"].stringValue(), fields["deviceModel"].stringValue(), nowText()});
    if (!done) return done.error();
    return true;
}

core::Result<StoredFile> Store::addFile(const std::string& location, std::int64_t ownerUid,
                                        const std::string& contentType, const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    return addFileIn(*m_db, location, ownerUid, contentType, bytes);
}

core::Result<StoredFile> Store::addFileIn(Database&, const std::string& location, std::int64_t ownerUid,
                                          const std::string& contentType, const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    StoredFile f;
    // 12 random bytes give the 24 hex characters that isFileKey expects.
    f.key = randomHex(12);
    f.location = location;
    f.contentType = contentType;
    f.size = static_cast<std::int64_t>(bytes.size());
    f.path = filesDir() + "/" + f.key;
    f.ownerUid = ownerUid;
    // Written under a temporary name first, so a half-written file is never served; owner-only
    // like the rest of the folder.
    const std::string tmp = f.path + ".part";
    // O_TRUNC discards anything an earlier failed write left under the same name.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return core::makeError("cannot write " + tmp);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A write that returns 0 or an error ends the loop; the shortfall is caught just below.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::error_code ec;
    if (written != bytes.size()) {
        std::filesystem::remove(tmp, ec);
        return core::makeError("cannot write " + tmp);
    }
    // Renaming within the same folder puts the finished file under its key in one step.
    std::filesystem::rename(tmp, f.path, ec);
    if (ec) return core::makeError("cannot store " + f.path + ": " + ec.message());
    auto inserted =
        run("INSERT INTO files (key,location,ownerUid,contentType,size,createdAt) VALUES (?,?,?,?,?,?)",
            {f.key, location, ownerUid, contentType, f.size, nowText()});
    if (!inserted) {
        // The stored file is removed again, so no file is kept without its row.
        std::filesystem::remove(f.path, ec);
        return inserted.error();
    }
    return f;
}

std::optional<StoredFile> Store::fileByKey(const std::string& key) {
    // Only keys of the generated form are looked up, so the path built from a key stays a plain
    // name inside the files folder.
    if (!isFileKey(key)) return std::nullopt;
    std::lock_guard lock(m_mutex);
    auto rows = query("SELECT * FROM files WHERE key=?", {key});
    if (!rows || rows->empty()) return std::nullopt;
    const Value& r = rows->front();
    // The path is rebuilt from the files folder and the key, not read from the row.
    return StoredFile{r["key"].stringValue(),         r["location"].stringValue(),
                      r["contentType"].stringValue(), filesDir() + "/" + r["key"].stringValue(),
                      r["size"].integerValue(),       r["ownerUid"].integerValue()};
}

std::vector<GuidePage> Store::guidePages() {
    std::lock_guard lock(m_mutex);
    std::vector<GuidePage> out;
    // Ordered by id; a failed query gives an empty list.
    auto rows = query("SELECT * FROM guidePages ORDER BY id");
    if (!rows) return out;
    for (const auto& r : *rows)
        out.push_back({r["id"].integerValue(), r["version"].integerValue(), r["startTime"].stringValue(),
                       r["endTime"].stringValue(), r["showTime"].integerValue(),
                       r["fileName"].stringValue()});
    return out;
}

// Local time as "YYYY-MM-DD HH:MM:SS", 19 characters, which fits the 32-byte buffer.
std::string Store::nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string Store::randomHex(std::size_t bytes) {
    // Two hex characters per byte.
    return crypto::hex(crypto::randomBytes(bytes));
}

bool Store::isFileKey(const std::string& text) {
    // 24 is twice the 12 bytes that addFileIn draws; digits and lower-case a to f are the only
    // characters accepted.
    if (text.size() != 24) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace standin
