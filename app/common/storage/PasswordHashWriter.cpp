/*
 * Makes password hashes on a worker thread and writes them into UserInfo rows on the main thread.
 * update() keeps, for each row (database path and uid), a keyed fingerprint of the digest and the
 * number of its newest job, then queues the job. run() hashes jobs one at a time outside the lock,
 * hands them back through m_done and posts writeDone() to the loop. writeDone() writes a job only
 * while it is still its row's newest, and finish() and the destructor drain the queue first, so
 * nothing queued is lost.
 */
#include "common/storage/PasswordHashWriter.h"

#include "common/security/PasswordHash.h"
#include "common/session/UserData.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Database.h"

#include <algorithm>

namespace school {

using foundation::Value;

PasswordHashWriter::PasswordHashWriter()
    : m_poster(core::RunLoop::current().poster()), m_key(crypto::randomBytes(32)),
      m_thread([this] { run(); }) {}

// The flag is set under the lock so the worker's wait sees it. join() waits for the queued jobs,
// and writeDone() writes them here because the posted completions will find m_alive gone.
PasswordHashWriter::~PasswordHashWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    writeDone();
}

foundation::Data PasswordHashWriter::fingerprintOf(const std::string& digest) const {
    // One round is a keyed hash: it tells digests apart without keeping one.
    return crypto::pbkdf2Sha256(digest, m_key, 1, 32);
}

void PasswordHashWriter::update(const UserData& user, const std::string& stored) {
    if (!user.db) return;
    const std::string digest = user.password();
    Row& row = m_rows[user.db->path() + "\n" + user.identity().uid];
    const foundation::Data fingerprint = fingerprintOf(digest);
    const bool sameDigest = row.fingerprint == fingerprint;
    // Nothing is queued for the same digest when it is already pending, or when the row's column
    // still holds the hash this writer last wrote for the row. A new writer has no such hash, so
    // its first update of each row hashes again.
    if (sameDigest && (row.number != 0 || (!row.hash.empty() && row.hash == stored))) return;
    row.fingerprint = fingerprint;
    // Numbers start at 1, leaving 0 to mean none pending.
    row.number = ++m_lastNumber;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({user.db, user.db->path(), user.identity().uid, digest, row.number, {}});
    }
    m_wake.notify_one();
}

bool PasswordHashWriter::busy() const {
    return std::any_of(m_rows.begin(), m_rows.end(), [](const auto& row) { return row.second.number != 0; });
}

void PasswordHashWriter::finish() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_hashing; });
    lock.unlock();
    writeDone();
}

void PasswordHashWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // At the end, what is queued is still hashed: the destructor writes it.
        if (m_queue.empty()) return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Keeps finish() waiting while this job is out of the queue but not yet done.
        m_hashing = true;
        lock.unlock();
        job.hash = PasswordHash::make(job.digest);
        job.digest.clear();
        lock.lock();
        m_hashing = false;
        m_done.push_back(std::move(job));
        m_idle.notify_all();
        std::weak_ptr<int> alive = m_alive;
        m_poster.post([this, alive] {
            if (alive.lock()) writeDone();
        });
    }
}

void PasswordHashWriter::writeDone() {
    std::vector<Job> done;
    {
        std::lock_guard lock(m_mutex);
        done.swap(m_done);
    }
    for (auto& job : done) {
        Row& row = m_rows[job.path + "\n" + job.uid];
        if (job.number != row.number) continue; // a newer digest of the row is on its way
        row.number = 0;
        std::shared_ptr<foundation::Database> db = job.db;
        if (!db->isOpen()) {
            // Logged out meanwhile: the row is written all the same.
            auto opened = foundation::Database::open(job.path);
            if (!opened) {
                core::Log::line(opened.error().message);
                continue;
            }
            db = std::move(opened).value();
        }
        // The hash is kept only on success. After a failed write, the next update with the same
        // digest queues it again.
        if (!core::Log::failed(
                db->run("UPDATE UserInfo SET pwd = ? WHERE uid = ?", {Value(job.hash), Value(job.uid)})))
            row.hash = job.hash;
    }
}

} // namespace school
