/*
 * Keeps each transfer's completion by a process-wide id until it runs or is cancelled; tasks reach
 * the table only through a weak pointer.
 */
#include "platform/net/HttpTransport.h"

#include <atomic>

namespace net {

std::uint64_t HttpCompletions::add(Completion done) {
    static std::atomic<std::uint64_t> next{0};
    // The counter is static and atomic, so ids are unique across every client, and the first id is
    // 1.
    const std::uint64_t id = ++next;
    m_completions.emplace(id, std::move(done));
    return id;
}

void HttpCompletions::complete(std::uint64_t id, const HttpResponse& response) {
    auto it = m_completions.find(id);
    if (it == m_completions.end()) return;
    // The entry is erased before the call, so a later complete or cancel of the same id finds
    // nothing.
    auto done = std::move(it->second);
    m_completions.erase(it);
    if (done) done(response); // may destroy the transport; touches nothing of this afterwards
}

bool HttpCompletions::cancel(std::uint64_t id) {
    return m_completions.erase(id) > 0;
}

void HttpTask::cancel() {
    auto completions = m_completions.lock();
    // The transport is told to stop only when the entry was still there, never after completion.
    if (completions && completions->cancel(m_id) && m_onCancel) m_onCancel(m_id);
}

bool HttpTask::active() const {
    auto completions = m_completions.lock();
    return completions && completions->contains(m_id);
}

} // namespace net
