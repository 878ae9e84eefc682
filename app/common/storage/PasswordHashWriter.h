#pragma once

#include "platform/core/RunLoop.h"
#include "platform/foundation/Value.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace foundation {
class Database;
}

namespace school {

class UserData;

// The UserInfo row's hash of the session's password digest (PasswordHash) for the offline
// log-in, made on a thread of its own: PBKDF2 at its full cost takes tens of milliseconds,
// which the log-in would otherwise wait for on the main thread. A digest is hashed only when
// the row does not already hold the hash this writer made of it. The environment's instance
// serves the app (AppEnvironment::instance); it is made and used on the main thread.
class PasswordHashWriter {
public:
    PasswordHashWriter();
    // Waits for the hashes under way and writes them: none is lost at the program's end.
    ~PasswordHashWriter();
    PasswordHashWriter(const PasswordHashWriter&) = delete;
    PasswordHashWriter& operator=(const PasswordHashWriter&) = delete;

    // Sees that the row of the session's user in its database comes to hold a hash of its
    // password digest. `stored` is the row's password column as it is now. The new hash is
    // written at a later turn of the loop; the newest digest of a row wins.
    void update(const UserData& user, const std::string& stored);
    // Whether a hash is being made or waits to be written.
    bool busy() const;
    // Waits for the hashes under way and writes them now: a check of the row that must see
    // the newest digest (the offline log-in right after a change of password).
    void finish();

private:
    struct Job {
        std::shared_ptr<foundation::Database> db;
        std::string path; // of the database, to open it again when the session has closed it
        std::string uid;
        std::string digest;
        std::uint64_t number = 0;
        std::string hash; // made by the thread
    };
    // What this writer knows of one row (by database path and uid).
    struct Row {
        foundation::Data fingerprint; // of the digest last asked for, never the digest itself
        std::uint64_t number = 0;     // of the newest job; 0 when none is pending
        std::string hash;             // the last one written
    };

    void run();
    void writeDone();
    foundation::Data fingerprintOf(const std::string& digest) const;

    core::LoopPoster m_poster;
    foundation::Data m_key; // a fingerprint's key, random for each writer
    std::map<std::string, Row> m_rows;
    std::uint64_t m_lastNumber = 0;
    // Posted completions check it: they do nothing once the writer is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    mutable std::mutex m_mutex; // the queue, the finished jobs and the flag between the threads
    std::condition_variable m_wake;
    std::condition_variable m_idle; // the queue is empty and no hash is being made
    std::deque<Job> m_queue;
    bool m_hashing = false;
    std::vector<Job> m_done;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace school
