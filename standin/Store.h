#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct User {
    std::int64_t uid = 0;
    std::string account;
    // "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" of the password digest the client sends;
    // the digest itself is never kept.
    std::string passwordHash;
    std::string xm; // full name
    std::string nick;
    int xbm = 0;         // 1 male, 2 female
    std::string sjhm;    // mobile number
    int utype = 0;       // bits: 1 parent, 2 teacher, 4 student
    std::string icon;    // file key of the head picture
    std::string topIcon; // file key of the cover picture, empty when none
    bool disabled = false;
};

// A live session: its user and the payload key its log-in derived from the digest.
struct SessionInfo {
    std::int64_t uid = 0;
    std::string payloadKey; // 32 hex characters: MD5 hex of the password digest
    std::int64_t expiresAt = 0;
};

struct StoredFile {
    std::string key;
    std::string location;
    std::string contentType;
    std::string path; // where the bytes are, named by the key
    std::int64_t size = 0;
    std::int64_t ownerUid = 0; // who uploaded it (0: the seeded school's own)
};

struct GuidePage {
    std::int64_t id = 0;
    std::int64_t version = 0;
    std::string startTime;
    std::string endTime;
    std::int64_t showTime = -1;
    std::string fileName; // "<id>_<version>"; the archive is "<fileName>.zip" in guideDir()
};

struct StoreOptions {
    // PBKDF2 rounds for new password records. Log-in pays them once per attempt; records keep
    // their own count, so changing it later leaves existing records valid.
    int passwordHashIterations = 20000;
    // How long a session lives after its log-in.
    std::int64_t sessionLifetimeSeconds = 7 * 24 * 3600;
    // Live sessions one user keeps: a log-in past it ends the oldest.
    std::size_t sessionsPerUser = 64;
};

// The stand-in's state in one SQLite database in its data folder, owner-only. Every public
// call takes the one lock: the HTTP listeners run on worker threads and the long connection
// on its own. Statements are prepared once and kept; user rows are kept in memory until a
// write may have changed them. Sessions are always read from the database, so a log-out
// takes effect at once.
class Store {
public:
    static core::Result<std::unique_ptr<Store>> open(const std::string& dataDir, StoreOptions options = {});

    const std::string& dataDir() const { return m_dataDir; }
    std::string filesDir() const { return m_dataDir + "/files"; }
    std::string guideDir() const { return m_dataDir + "/guide"; }
    const StoreOptions& options() const { return m_options; }

    bool isSeeded();
    // Runs fn inside one transaction under the lock; rolls back when it fails. A call made
    // inside another transaction on the same thread becomes a savepoint of it. fn may
    // change anything, so the kept user rows are dropped afterwards.
    core::Status transaction(const std::function<core::Status(foundation::Database&)>& fn);
    // The same for callers that change the database only through this store's own methods,
    // which drop what they change: the long connection's batches of frames.
    core::Status batch(const std::function<core::Status()>& fn);
    // Runs fn under the lock without a transaction of its own: reads, and the writes of a
    // batch() (inside it) that need the connection's last row id or count of changes.
    template <class F> auto withDatabase(F&& fn) {
        std::lock_guard lock(m_mutex);
        return fn(*m_db);
    }

    std::optional<User> userByAccount(const std::string& account);
    std::optional<User> userByUid(std::int64_t uid);

    // The password record of a digest, salted, with the configured rounds.
    std::string passwordRecord(std::string_view digest) const;
    // True when the digest is the one the record was made from.
    static bool digestMatches(std::string_view digest, const std::string& record);

    // A new session for the user who logged in with this digest; its id is 32 random
    // lower-case hex characters.
    core::Result<std::string> createSession(std::int64_t uid, std::string_view digest);
    // A valid session: made, not ended and within its lifetime.
    std::optional<SessionInfo> session(const std::string& ssid);
    std::optional<std::int64_t> sessionUser(const std::string& ssid);
    // A new password digest for the user; the session that changed it takes the new payload
    // key (its client now holds the new password), and the user's other sessions end (all of
    // them for an empty ssid: a reset by SMS code). Gives the ended sessions.
    core::Result<std::vector<std::string>> changePassword(std::int64_t uid, const std::string& ssid,
                                                          std::string_view digest);
    // Ends a session (log-out, or the admin expiring it). False when it was not valid.
    bool endSession(const std::string& ssid);
    // The valid sessions of a user, oldest first.
    std::vector<std::string> sessionsOf(std::int64_t uid);

    // Device data from "/pushVersion" (the session's user) and "/app/putToken" (uid 0: no
    // user). A device's row is its user's: another user naming the same device gets a row
    // of their own, and the same user naming it again replaces its row. A new row is added
    // only when mayAdd allows (asked once, under the store's lock); false when it did not.
    core::Result<bool> recordDevice(std::int64_t uid, const foundation::Value& deviceFields,
                                    const std::function<bool()>& mayAdd = {});

    // Stores the bytes under a new key. Content type as given by the uploader, already checked.
    core::Result<StoredFile> addFile(const std::string& location, std::int64_t ownerUid,
                                     const std::string& contentType, const std::string& bytes);
    // The same, for a caller already inside transaction().
    core::Result<StoredFile> addFileIn(foundation::Database& db, const std::string& location,
                                       std::int64_t ownerUid, const std::string& contentType,
                                       const std::string& bytes);
    std::optional<StoredFile> fileByKey(const std::string& key);

    std::vector<GuidePage> guidePages();

    // Prepared once per text and kept; the caller holds the lock (withDatabase, transaction,
    // batch) or calls from a method of this store.
    core::Result<std::vector<foundation::Value>> query(std::string_view sql,
                                                       const std::vector<foundation::Value>& params = {});
    core::Status run(std::string_view sql, const std::vector<foundation::Value>& params = {});
    // True when the query gives a row (false also when it fails).
    bool exists(std::string_view sql, const std::vector<foundation::Value>& params = {});

    // "yyyy-MM-dd HH:mm:ss" in local time.
    static std::string nowText();
    // A key or session id: random lower-case hex of 2 * bytes characters.
    static std::string randomHex(std::size_t bytes);
    static bool isFileKey(const std::string& text);

private:
    Store(std::string dataDir, std::shared_ptr<foundation::Database> db, StoreOptions options)
        : m_dataDir(std::move(dataDir)), m_db(std::move(db)), m_options(options) {}
    core::Status createSchema();
    core::Status migrate();
    core::Status inTransaction(const std::function<core::Status()>& fn);
    std::optional<User> cachedUser(std::string_view sql, const foundation::Value& key);

    std::recursive_mutex m_mutex;
    std::string m_dataDir;
    std::shared_ptr<foundation::Database> m_db;
    StoreOptions m_options;
    int m_depth = 0; // open transaction and savepoints
    std::map<std::int64_t, User> m_users;
    std::map<std::string, std::int64_t> m_uidOfAccount;
};

} // namespace standin
