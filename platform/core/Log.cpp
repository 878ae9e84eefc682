/*
 * Keeps the process-wide log state in a function-local static: the sink, a flag that mirrors
 * whether that sink is the discarding one, and the secrets to mask, all under one mutex. Each line
 * checks the flag without locking, then masks under the lock and hands the result to the sink or
 * to standard error. A scope saves the sink and the secret set when made and puts both back when
 * it ends, so nested scopes come out right only when they end newest first.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>

namespace core {

namespace {
void discardLine(std::string_view) {}

// Compares the stored target with discardLine's address, so only a sink from discard() counts; a
// lambda that ignores its line still has every line masked and passed to it.
bool discards(const Log::Sink& sink) {
    const auto* target = sink.target<void (*)(std::string_view)>();
    return target && *target == &discardLine;
}

struct State {
    std::mutex mutex; // lines may come from worker threads (HTTP transfers)
    Log::Sink sink;
    // Whether the sink is discard(); read without the lock on every line's way.
    std::atomic<bool> discarding{false};
    // Longest first, so that a secret containing another is masked whole.
    std::set<std::string, bool (*)(const std::string&, const std::string&)> secrets{
        [](const std::string& a, const std::string& b) {
            // Longer first, then alphabetical among equal lengths: "abcdef" is masked before
            // "abcd" could split it. Equal strings compare equal, so a secret registered twice is
            // kept once.
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        }};
};
State& state() {
    static State s;
    return s;
}

// Caller holds s.mutex. Searching again past the inserted mask keeps a secret from matching inside
// the mask text itself.
std::string maskLocked(State& s, std::string_view text) {
    std::string out(text);
    for (const auto& secret : s.secrets) {
        std::size_t pos = 0;
        while ((pos = out.find(secret, pos)) != std::string::npos) {
            out.replace(pos, secret.size(), Log::kMask);
            pos += Log::kMask.size();
        }
    }
    return out;
}
} // namespace

void Log::line(std::string_view text) {
    auto& s = state();
    if (s.discarding.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(s.mutex);
    const std::string masked = maskLocked(s, text);
    if (s.sink)
        s.sink(masked);
    else
        std::cerr << masked << '\n';
}

Log::Sink Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::swap(s.sink, sink);
    s.discarding = discards(s.sink);
    return sink;
}

Log::Sink Log::discard() {
    return &discardLine;
}

bool Log::enabled() {
    return !state().discarding.load(std::memory_order_relaxed);
}

void Log::addSecret(std::string_view secret) {
    if (secret.size() < 4) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.secrets.emplace(secret);
}

void Log::removeSecret(std::string_view secret) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.secrets.erase(std::string(secret));
}

void Log::clearSecrets() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.secrets.clear();
}

std::string Log::mask(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return maskLocked(s, text);
}

bool Log::failed(const Status& status) {
    if (status) return false;
    line(status.error().message);
    return true;
}

Log::Scope::Scope(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // An empty sink leaves the current one in place but still saves it, so the destructor's
    // restore does no harm either way.
    m_previousSink = sink ? std::exchange(s.sink, std::move(sink)) : s.sink;
    s.discarding = discards(s.sink);
    m_previousSecrets.insert(s.secrets.begin(), s.secrets.end());
}

Log::Scope::~Scope() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(m_previousSink);
    s.discarding = discards(s.sink);
    // Clearing before refilling drops secrets added during the scope and brings back any removed
    // during it.
    s.secrets.clear();
    s.secrets.insert(m_previousSecrets.begin(), m_previousSecrets.end());
}

} // namespace core
