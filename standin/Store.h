#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"
#include "standin/Sqlite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct User {
    std::int64_t uid = 0;
    std::string account;
    std::string passwordMd5; // lower-case MD5 hex of the password, as the client sends it
    std::string xm;          // full name
    std::string nick;
    int xbm = 0;         // 1 male, 2 female
    std::string sjhm;    // mobile number
    int utype = 0;       // bits: 1 parent, 2 teacher, 4 student
    std::string icon;    // file key of the head picture
    std::string topIcon; // file key of the cover picture, empty when none
    bool disabled = false;
};

struct StoredFile {
    std::string key;
    std::string location;
    std::string contentType;
    std::string path; // where the bytes are, named by the key
    std::int64_t size = 0;
};

struct GuidePage {
    std::int64_t id = 0;
    std::int64_t version = 0;
    std::string startTime;
    std::string endTime;
    std::int64_t showTime = -1;
    std::string fileName; // "<id>_<version>"; the archive is "<fileName>.zip" in guideDir()
};

// The stand-in's state in one SQLite database in its data folder. Every public call takes
// the one lock: the HTTP listeners run on worker threads and the long connection on its own.
class Store {
  public:
    static core::Result<std::unique_ptr<Store>> open(const std::string& dataDir);

    const std::string& dataDir() const { return m_dataDir; }
    std::string filesDir() const { return m_dataDir + "/files"; }
    std::string guideDir() const { return m_dataDir + "/guide"; }

    bool isSeeded();
    // Runs fn inside one transaction under the lock; rolls back when it fails.
    core::Status transaction(const std::function<core::Status(Database&)>& fn);
    // Runs fn under the lock without a transaction (reads).
    template <class F> auto withDatabase(F&& fn) {
        std::lock_guard lock(m_mutex);
        return fn(m_db);
    }

    std::optional<User> userByAccount(const std::string& account);
    std::optional<User> userByUid(std::int64_t uid);

    // A new session for the user; its id is 32 random lower-case hex characters.
    core::Result<std::string> createSession(std::int64_t uid);
    // The user of a valid session.
    std::optional<std::int64_t> sessionUser(const std::string& ssid);
    // Ends a session (log-out, or the admin expiring it). False when it was not valid.
    bool endSession(const std::string& ssid);
    // The valid sessions of a user, oldest first.
    std::vector<std::string> sessionsOf(std::int64_t uid);

    // Device data from "/app/putToken" (uid 0: not known) and "/pushVersion".
    core::Status recordDevice(std::int64_t uid, const foundation::Value& deviceFields);

    // Stores the bytes under a new key. Content type as given by the uploader, already checked.
    core::Result<StoredFile> addFile(const std::string& location, std::int64_t ownerUid,
                                     const std::string& contentType, const std::string& bytes);
    // The same, for a caller already inside transaction().
    core::Result<StoredFile> addFileIn(Database& db, const std::string& location, std::int64_t ownerUid,
                                       const std::string& contentType, const std::string& bytes);
    std::optional<StoredFile> fileByKey(const std::string& key);

    std::vector<GuidePage> guidePages();

    // "yyyy-MM-dd HH:mm:ss" in local time.
    static std::string nowText();
    // A key or session id: random lower-case hex of 2 * bytes characters.
    static std::string randomHex(std::size_t bytes);
    static bool isFileKey(const std::string& text);

  private:
    Store(std::string dataDir, Database db) : m_dataDir(std::move(dataDir)), m_db(std::move(db)) {}
    core::Status createSchema();

    std::mutex m_mutex;
    std::string m_dataDir;
    Database m_db;
};

} // namespace standin
