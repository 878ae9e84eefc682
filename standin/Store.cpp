#include "standin/Store.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace standin {

using foundation::Value;

namespace {

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS schools (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS classes (id INTEGER PRIMARY KEY, schoolId INTEGER NOT NULL REFERENCES schools(id),
    name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (uid INTEGER PRIMARY KEY, account TEXT NOT NULL UNIQUE,
    passwordMd5 TEXT NOT NULL, xm TEXT NOT NULL, nick TEXT NOT NULL, xbm INTEGER NOT NULL,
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
    ownerUid INTEGER NOT NULL REFERENCES users(uid));
CREATE TABLE IF NOT EXISTS groupMembers (groupId INTEGER NOT NULL REFERENCES chatGroups(id),
    uid INTEGER NOT NULL REFERENCES users(uid), PRIMARY KEY (groupId, uid));
CREATE TABLE IF NOT EXISTS notices (id INTEGER PRIMARY KEY, category INTEGER NOT NULL, icon TEXT NOT NULL,
    deleteAfterOpen INTEGER NOT NULL, operationType INTEGER NOT NULL, time TEXT NOT NULL, title TEXT NOT NULL,
    subTitle TEXT NOT NULL, msg TEXT NOT NULL, relateType TEXT NOT NULL, relateId TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS noticeRecipients (noticeId INTEGER NOT NULL REFERENCES notices(id),
    uid INTEGER NOT NULL REFERENCES users(uid), PRIMARY KEY (noticeId, uid));
CREATE TABLE IF NOT EXISTS sessions (ssid TEXT PRIMARY KEY, uid INTEGER NOT NULL REFERENCES users(uid),
    createdAt TEXT NOT NULL, valid INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS files (key TEXT PRIMARY KEY, location TEXT NOT NULL, ownerUid INTEGER NOT NULL,
    contentType TEXT NOT NULL, size INTEGER NOT NULL, createdAt TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS devices (deviceID TEXT PRIMARY KEY, uid INTEGER NOT NULL, deviceToken TEXT NOT NULL,
    appVersion TEXT NOT NULL, systemVersion TEXT NOT NULL, deviceModel TEXT NOT NULL, updatedAt TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, sender INTEGER NOT NULL,
    destId INTEGER NOT NULL, destType INTEGER NOT NULL, msgType INTEGER NOT NULL, content TEXT NOT NULL,
    hash TEXT NOT NULL, sendTime TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS deliveries (messageId INTEGER NOT NULL REFERENCES messages(id),
    recipient INTEGER NOT NULL, delivered INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (messageId, recipient));
CREATE INDEX IF NOT EXISTS deliveriesPending ON deliveries (recipient, delivered);
CREATE TABLE IF NOT EXISTS guidePages (id INTEGER PRIMARY KEY, version INTEGER NOT NULL, startTime TEXT NOT NULL,
    endTime TEXT NOT NULL, showTime INTEGER NOT NULL, fileName TEXT NOT NULL);
)sql";

User userFromRow(const Value& r) {
    User u;
    u.uid = r["uid"].integerValue();
    u.account = r["account"].stringValue();
    u.passwordMd5 = r["passwordMd5"].stringValue();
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

} // namespace

core::Result<std::unique_ptr<Store>> Store::open(const std::string& dataDir) {
    std::error_code ec;
    for (const auto& dir : {dataDir, dataDir + "/files", dataDir + "/guide"}) {
        std::filesystem::create_directories(dir, ec);
        if (ec) return core::makeError(dir + ": " + ec.message());
    }
    auto db = Database::open(dataDir + "/standin.db");
    if (!db) return db.error();
    std::unique_ptr<Store> store(new Store(dataDir, std::move(db.value())));
    if (auto s = store->createSchema(); !s) return s.error();
    return store;
}

core::Status Store::createSchema() {
    std::lock_guard lock(m_mutex);
    return m_db.exec(kSchema);
}

bool Store::isSeeded() {
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT value FROM meta WHERE key=?", {"seeded"});
    return rows && !rows->empty();
}

core::Status Store::transaction(const std::function<core::Status(Database&)>& fn) {
    std::lock_guard lock(m_mutex);
    if (auto s = m_db.exec("BEGIN IMMEDIATE"); !s) return s;
    core::Status result = fn(m_db);
    if (result) result = m_db.exec("COMMIT");
    if (!result) (void)m_db.exec("ROLLBACK");
    return result;
}

std::optional<User> Store::userByAccount(const std::string& account) {
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT * FROM users WHERE account=?", {account});
    if (!rows || rows->empty()) return std::nullopt;
    return userFromRow(rows->front());
}

std::optional<User> Store::userByUid(std::int64_t uid) {
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT * FROM users WHERE uid=?", {static_cast<long long>(uid)});
    if (!rows || rows->empty()) return std::nullopt;
    return userFromRow(rows->front());
}

core::Result<std::string> Store::createSession(std::int64_t uid) {
    std::lock_guard lock(m_mutex);
    const std::string ssid = randomHex(16);
    auto inserted = m_db.run("INSERT INTO sessions (ssid,uid,createdAt,valid) VALUES (?,?,?,1)",
                             {ssid, static_cast<long long>(uid), nowText()});
    if (!inserted) return inserted.error();
    return ssid;
}

std::optional<std::int64_t> Store::sessionUser(const std::string& ssid) {
    if (ssid.empty()) return std::nullopt;
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT uid FROM sessions WHERE ssid=? AND valid=1", {ssid});
    if (!rows || rows->empty()) return std::nullopt;
    return rows->front()["uid"].integerValue();
}

bool Store::endSession(const std::string& ssid) {
    std::lock_guard lock(m_mutex);
    auto done = m_db.run("UPDATE sessions SET valid=0 WHERE ssid=? AND valid=1", {ssid});
    return done && m_db.changes() > 0;
}

std::vector<std::string> Store::sessionsOf(std::int64_t uid) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    auto rows = m_db.query("SELECT ssid FROM sessions WHERE uid=? AND valid=1 ORDER BY rowid",
                           {static_cast<long long>(uid)});
    if (rows)
        for (const auto& r : *rows)
            out.push_back(r["ssid"].stringValue());
    return out;
}

core::Status Store::recordDevice(std::int64_t uid, const Value& fields) {
    std::lock_guard lock(m_mutex);
    // A token upload knows no user; it keeps the user a "/pushVersion" of the device named.
    auto done = m_db.run(
        "INSERT INTO devices (deviceID,uid,deviceToken,appVersion,systemVersion,deviceModel,updatedAt) "
        "VALUES (?,?,?,?,?,?,?) ON CONFLICT(deviceID) DO UPDATE SET "
        "uid=CASE WHEN excluded.uid=0 THEN devices.uid ELSE excluded.uid END, "
        "deviceToken=excluded.deviceToken, appVersion=excluded.appVersion, "
        "systemVersion=excluded.systemVersion, deviceModel=excluded.deviceModel, "
        "updatedAt=excluded.updatedAt",
        {fields["deviceID"].stringValue(), static_cast<long long>(uid), fields["deviceToken"].stringValue(),
         fields["version"].stringValue(), fields["systemVersion"].stringValue(),
         fields["deviceModel"].stringValue(), nowText()});
    if (!done) return done.error();
    return {};
}

core::Result<StoredFile> Store::addFile(const std::string& location, std::int64_t ownerUid,
                                        const std::string& contentType, const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    return addFileIn(m_db, location, ownerUid, contentType, bytes);
}

core::Result<StoredFile> Store::addFileIn(Database& db, const std::string& location, std::int64_t ownerUid,
                                          const std::string& contentType, const std::string& bytes) {
    StoredFile f;
    f.key = randomHex(12);
    f.location = location;
    f.contentType = contentType;
    f.size = static_cast<std::int64_t>(bytes.size());
    f.path = filesDir() + "/" + f.key;
    // Written under a temporary name first, so a half-written file is never served.
    const std::string tmp = f.path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return core::makeError("cannot write " + tmp);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, f.path, ec);
    if (ec) return core::makeError("cannot store " + f.path + ": " + ec.message());
    auto inserted =
        db.run("INSERT INTO files (key,location,ownerUid,contentType,size,createdAt) VALUES (?,?,?,?,?,?)",
               {f.key, location, static_cast<long long>(ownerUid), contentType,
                static_cast<long long>(f.size), nowText()});
    if (!inserted) {
        std::filesystem::remove(f.path, ec);
        return inserted.error();
    }
    return f;
}

std::optional<StoredFile> Store::fileByKey(const std::string& key) {
    if (!isFileKey(key)) return std::nullopt;
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT * FROM files WHERE key=?", {key});
    if (!rows || rows->empty()) return std::nullopt;
    const Value& r = rows->front();
    return StoredFile{r["key"].stringValue(), r["location"].stringValue(), r["contentType"].stringValue(),
                      filesDir() + "/" + r["key"].stringValue(), r["size"].integerValue()};
}

std::vector<GuidePage> Store::guidePages() {
    std::lock_guard lock(m_mutex);
    std::vector<GuidePage> out;
    auto rows = m_db.query("SELECT * FROM guidePages ORDER BY id");
    if (!rows) return out;
    for (const auto& r : *rows)
        out.push_back({r["id"].integerValue(), r["version"].integerValue(), r["startTime"].stringValue(),
                       r["endTime"].stringValue(), r["showTime"].integerValue(),
                       r["fileName"].stringValue()});
    return out;
}

std::string Store::nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string Store::randomHex(std::size_t bytes) {
    return crypto::hex(crypto::randomBytes(bytes));
}

bool Store::isFileKey(const std::string& text) {
    if (text.size() != 24) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace standin
