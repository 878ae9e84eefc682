/*
 * Runs the long-connection protocol on one run loop: it accepts TCP sockets, reads their bytes
 * through each connection's FrameReader, and handles every frame a read completes inside one
 * directory transaction, so that nothing leaves before the commit. Handlers answer through
 * Exchange. Answers go to sendFrame, which parks them in m_deferred while m_inBatch is set and
 * otherwise queues them per connection. pump then writes every due answer in one gathered write. A
 * connection becomes a user's through bind (m_bound maps uid to connection id), and sweep closes
 * the late and the silent. LongConnectionServer hands every admin call to ServerCore through
 * runOnLoop.
 */
#include "standin/LongConnectionServer.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"
#include "standin/longconn/Handlers.h"
#include "standin/longconn/ServerCore.h"

#include <algorithm>
#include <asio/write.hpp>
#include <cmath>
#include <ctime>
#include <limits>

namespace standin {

using foundation::Value;

namespace longconn {

namespace {

// Wait before accepting again after async_accept fails, so that a persistent error such as running
// out of descriptors does not busy-loop the run loop.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// Deadlines are checked once per tick, so a connection can outlive its authentication or heartbeat
// limit by up to one second.
constexpr auto kSweepPeriod = std::chrono::seconds(1);
// Answers put in one write at most (the buffers of a gathered send).
constexpr std::size_t kMaxFramesPerWrite = 64;
// Not Base64, so no client can mistake it for an answer.
constexpr std::string_view kGarbledFrame{"#garbled#\0", 10};

// Default for the sendTimeText option, as "YYYY-MM-DD HH:MM:SS" (19 characters, well inside the
// 32-byte buffer); localtime_r fills a caller-owned tm instead of the shared static one.
std::string localTimeText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// One entry of an unread page. pageFrame, pageCapacity and fitsEveryRecipient all build entries
// with it, so the size estimates measure the same text that is sent.
Value unreadItem(const ChatMessage& m) {
    return Value::object({{"msgId", m.id},
                          {"uid", m.senderId},
                          {"xm", m.senderName},
                          {"content", m.content},
                          {"msgType", m.msgType},
                          {"destId", m.destId},
                          {"sendTime", m.sendTime}});
}

} // namespace

// The outer answer object; a sealed payload is added under "data" by the callers that have one.
Value envelope(int code, int err) {
    return Value::object({{"code", code}, {"err", err}});
}

// Accepts integers, and reals with no fractional part: 42.0 gives 42, while 42.5, NaN and 1e19
// give nothing, as does any other kind of value.
std::optional<std::int64_t> wholeNumber(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    if (v.isReal()) {
        // 2^63 itself is out of range; converting it or anything beyond would be undefined.
        constexpr double kLimit = 9223372036854775808.0;
        const double d = v.doubleValue();
        // The lower bound -2^63 is exactly representable and fits, so only values strictly below
        // it are refused, while 2^63 itself is refused at the top.
        if (!std::isfinite(d) || d < -kLimit || d >= kLimit || std::trunc(d) != d) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// ---- Exchange

core::Result<Value> Exchange::payload() const {
    // Opens the request's "data" with the exchange's key, which is the session's key for handlers
    // that need a session and an empty CipherKey otherwise.
    return FrameCodec::openPayload(env["data"], key);
}

// A bare envelope with no "data"; it goes through send, so inside a batch it waits for the commit
// like every other answer.
void Exchange::reply(int err) const {
    server.send(conn, envelope(code, err));
}

void Exchange::replySealed(const Value& payload) const {
    auto sealed = FrameCodec::sealPayload(payload, key);
    // A payload that cannot be sealed is answered with kErrServer rather than left unanswered.
    if (!sealed) {
        reply(kErrServer);
        return;
    }
    replyWithSealed(std::move(*sealed));
}

void Exchange::replyWithSealed(std::string sealed) const {
    // The envelope gets kErrSuccess and the already sealed text under "data".
    Value answer = envelope(code, kErrSuccess);
    answer.set("data", std::move(sealed));
    server.send(conn, answer);
}

// ---- Listening and connections

ServerCore::ServerCore(core::RunLoop& loop, std::shared_ptr<Directory> directory,
                       LongConnectionOptions options)
    : m_loop(loop), m_directory(std::move(directory)), m_options(std::move(options)),
      m_codec(m_options.passPhrase), m_acceptor(loop.io()),
      m_chatRate({{m_options.chatMessagesPerMinute, std::chrono::minutes(1)}}, m_options.now) {
    // A test can supply its own sendTimeText; otherwise the local wall clock is used.
    if (!m_options.sendTimeText) m_options.sendTimeText = localTimeText;
}

core::Status ServerCore::start() {
    // Records the thread that start runs on.
    m_loopThread = std::this_thread::get_id();
    // The pass phrase is handed to the log as a secret before any log line of this server is
    // written.
    core::Log::addSecret(m_options.passPhrase);
    std::error_code ec;
    // The error_code overload reports a malformed address instead of throwing.
    const auto address = asio::ip::make_address(m_options.address, ec);
    if (ec) return core::makeError("long connection: bad address " + m_options.address);
    const asio::ip::tcp::endpoint endpoint(address, m_options.port);
    // Each step below runs only if every step before it succeeded, so ec holds the first failure.
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    // Small answers leave at once instead of waiting for the peer's delayed acknowledgement.
    if (!ec) m_acceptor.set_option(asio::ip::tcp::no_delay(true), ec);
    if (!ec) m_acceptor.bind(endpoint, ec);
    if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // On any failure the acceptor is closed again, so a failed start leaves no half-open socket
    // behind.
    if (ec) {
        std::error_code ignored;
        m_acceptor.close(ignored);
        return core::makeError("long connection: cannot listen on " + m_options.address + ":" +
                               std::to_string(m_options.port) + ": " + ec.message());
    }
    // m_port holds the port actually bound, which differs from the option when the option asks the
    // system to choose (port 0).
    m_port = m_acceptor.local_endpoint(ec).port();
    m_running = true;
    // The tick holds only a weak pointer: a timer that outlives the core does nothing instead of
    // keeping it alive.
    m_sweep = m_loop.every(kSweepPeriod, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->sweep();
    });
    // Starts the accept loop; each completion re-arms it until m_running is cleared.
    accept();
    return core::Status::success();
}

void ServerCore::stop() {
    // Calling stop again is harmless; the destructor calls it too.
    if (!m_running) return;
    m_running = false;
    m_sweep.cancel();
    std::error_code ignored;
    m_acceptor.close(ignored);
    // Iterates over a copy, because close erases each connection from m_connections.
    auto connections = m_connections;
    for (auto& [id, conn] : connections)
        close(conn);
    m_bound.clear();
}

void ServerCore::logRefusal(const std::string& what) {
    // One line for the first refusal and then one per hundred, so a flood cannot flood the log.
    if (m_refusals++ % 100 == 0)
        core::Log::line("standin long connection: " + what + " (" + std::to_string(m_refusals) +
                        " refused so far)");
}

void ServerCore::accept() {
    // Once the core is gone or stopped, the handler returns without calling accept, which ends the
    // loop.
    m_acceptor.async_accept([weak = weak_from_this()](std::error_code ec, asio::ip::tcp::socket socket) {
        auto self = weak.lock();
        if (!self || !self->m_running) return;
        if (ec) {
            // Out of descriptors and the like: try again a little later rather than spin.
            core::Log::line("standin long connection: accept failed: " + ec.message());
            // The retry checks m_running again, since stop may have run during the wait.
            self->m_loop.after(kAcceptRetry, [weak] {
                if (auto again = weak.lock(); again && again->m_running) again->accept();
            });
            return;
        }
        // At the cap, a connection that has not authenticated is closed to make room, so the count
        // stays at the cap and the newcomer is admitted.
        if (self->m_connections.size() >= self->m_options.maxConnections) {
            // The oldest connection that has not authenticated makes room; when every one
            // has, the newcomer is refused.
            ConnectionPtr oldest;
            for (const auto& [id, c] : self->m_connections)
                if (!c->uid) {
                    oldest = c;
                    break;
                }
            self->logRefusal("the connection cap (" + std::to_string(self->m_options.maxConnections) + ") " +
                             (oldest ? "closes the oldest connection that has not authenticated"
                                     : "refuses a new connection"));
            if (oldest) {
                self->close(oldest);
            } else {
                std::error_code ignored;
                // The refused socket is closed and accepting is re-armed before returning; without
                // the re-arm, the server would stop listening for good.
                socket.close(ignored);
                self->accept();
                return;
            }
        }
        std::error_code ignored;
        // no_delay is set on each accepted socket as well. non_blocking lets read_some below
        // return would_block instead of stalling the loop after a spurious wake.
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        socket.non_blocking(true, ignored);
        // Ids grow by one per accept. The frame limit starts at maxFrameBytes, which bind raises,
        // and openedAt starts the authentication deadline.
        auto conn = std::make_shared<Connection>(std::move(socket), self->m_nextId++,
                                                 self->m_options.maxFrameBytes, self->m_loop.now());
        self->m_connections.emplace(conn->id, conn);
        core::Log::line("standin long connection: connection " + std::to_string(conn->id) + " opened");
        self->read(conn);
        // Re-arms for the next connection only after this one is registered and reading.
        self->accept();
    });
}

// Waits until the peer has sent something, then reads it into the shared buffer: an idle
// connection holds no buffer of its own.
void ServerCore::read(const ConnectionPtr& conn) {
    // At most one wait per connection: a second read call while one is pending does nothing.
    if (conn->reading || conn->closed) return;
    conn->reading = true;
    // Waits for readability and only then reads into the one m_readBuffer that all connections
    // share. received consumes the bytes before the loop can run any other read.
    conn->socket.async_wait(
        asio::socket_base::wait_read, [weak = weak_from_this(), conn](std::error_code ec) {
            // reading is cleared first, so the read calls below, and those made by pump's
            // completion, can arm a new wait.
            conn->reading = false;
            auto self = weak.lock();
            if (!self || conn->closed) return;
            if (ec) {
                self->close(conn);
                return;
            }
            // A peer's orderly close comes back as an error here and closes the connection.
            const std::size_t n = conn->socket.read_some(asio::buffer(self->m_readBuffer), ec);
            // A wake with nothing to read just waits again.
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                self->read(conn);
                return;
            }
            if (ec) {
                self->close(conn);
                return;
            }
            self->received(conn, {self->m_readBuffer.data(), n});
            // A handler or the send caps may have closed the connection while the batch ran.
            if (conn->closed) return;
            // A peer that does not read its answers is not read either until it catches up.
            if (conn->queuedBytes <= self->m_options.readPauseBytes) self->read(conn);
        });
}

// One batch: every frame these bytes complete runs in one transaction, and the answers
// leave once it has been committed.
void ServerCore::received(const ConnectionPtr& conn, std::string_view bytes) {
    // Any bytes count as life, heartbeats included; sweep compares against this.
    conn->lastHeard = m_loop.now();
    // The reader keeps partial frames; events come only for frames these bytes complete, and with
    // none there is no transaction at all.
    auto events = conn->reader.feed(bytes);
    if (events.empty()) return;
    // While set, sendFrame parks answers in m_deferred instead of queuing them.
    m_inBatch = true;
    const core::Status committed = m_directory->batch([&]() -> core::Status {
        for (auto& event : events) {
            // Once a frame's handling closes the connection, its remaining frames are skipped, but
            // what was already done still commits.
            if (conn->closed) break;
            switch (event.kind) {
            case FrameReader::Event::Kind::Heartbeat:
                break;
            case FrameReader::Event::Kind::Oversized:
                core::Log::line("standin long connection: oversized frame");
                // An oversized frame is answered with an error that carries no code.
                send(conn, Value::object({{"err", kErrBadPacket}}));
                break;
            case FrameReader::Event::Kind::Frame:
                handleFrame(conn, event.bytes);
                break;
            }
        }
        return {};
    });
    // Both lists are taken before use and then cleared, because a moved-from vector is only
    // guaranteed valid, not empty.
    m_inBatch = false;
    auto deferred = std::move(m_deferred);
    m_deferred.clear();
    auto chatTakes = std::move(m_batchChatTakes);
    m_batchChatTakes.clear();
    if (!committed) {
        // Nothing of the batch was kept: no answer may claim it was, no acknowledgement of it
        // counts, and none of its messages uses up its sender's minute.
        core::Log::line("standin long connection: a batch was not stored: " + committed.error().message);
        // Every chat-rate take recorded during the failed batch is returned, so the sender's
        // minute is not charged for messages that were not stored.
        for (const auto& key : chatTakes)
            m_chatRate.giveBack(key);
        // Only this connection's acknowledgements are cleared.
        conn->acknowledged.clear();
        for (auto& d : deferred)
            if (d.conn == conn && d.code != 0) send(conn, envelope(d.code, kErrServer));
        return;
    }
    // After the commit, deferred answers are queued in the order the handlers produced them.
    for (auto& d : deferred)
        queue(d.conn, std::move(d.frame), d.code);
}

void ServerCore::close(const ConnectionPtr& conn) {
    // close is idempotent; sweep, the send caps and the completions can all reach it for the same
    // connection.
    if (conn->closed) return;
    conn->closed = true;
    conn->waitTimer.cancel();
    std::error_code ignored;
    conn->socket.close(ignored);
    // Removes the user's m_bound entry if it points at this connection.
    unbind(*conn);
    // The queue stays until a write in flight has finished with its bytes.
    m_queuedTotal -= conn->queuedBytes;
    conn->queuedBytes = 0;
    // Completion handlers still hold the connection's shared_ptr, so it lives on until they run
    // and see closed.
    m_connections.erase(conn->id);
    core::Log::line("standin long connection: connection " + std::to_string(conn->id) + " closed");
}

// Drops connections that never authenticated in time and those whose heartbeats stopped.
void ServerCore::sweep() {
    const core::TimePoint now = m_loop.now();
    // Three missed heartbeats: with a 30-second heartbeat period, a connection silent for 90
    // seconds is closed.
    const core::Duration idleLimit = 3 * m_options.heartbeatPeriod;
    std::vector<ConnectionPtr> expired;
    for (const auto& [id, conn] : m_connections) {
        // The authentication deadline counts from openedAt, which endSessionOn moves forward. A
        // connection still within that deadline can be dropped for silence too.
        if (!conn->uid && now - conn->openedAt >= m_options.authenticationDeadline)
            expired.push_back(conn);
        else if (now - conn->lastHeard >= idleLimit)
            expired.push_back(conn);
    }
    // Connections are collected first and closed afterwards, because close erases from the map
    // being iterated.
    for (const auto& conn : expired) {
        core::Log::line("standin long connection: connection " + std::to_string(conn->id) +
                        (conn->uid ? " missed three heartbeats" : " did not authenticate in time"));
        close(conn);
    }
}

void ServerCore::bind(const ConnectionPtr& conn, const SessionRecord& session, const std::string& ssid) {
    // Clears any earlier user of this connection, including that user's m_bound entry.
    unbind(*conn);
    conn->uid = session.uid;
    conn->ssid = ssid;
    // The key and expiry are cached, so later frames on this session need no directory read (see
    // frameSession).
    conn->key = CipherKey::fromPayloadKey(session.payloadKey);
    conn->sessionExpiresAt = session.expiresAt;
    conn->acknowledged.clear();
    // Only an authenticated connection may send frames up to maxAuthenticatedFrameBytes.
    conn->reader.raiseLimit(m_options.maxAuthenticatedFrameBytes);
    // The newest connection wins. An older connection of the same user stays open but is no longer
    // found by connectionOf, and its later unbind leaves the entry alone because the id check
    // fails.
    m_bound[session.uid] = conn->id;
    core::Log::line("standin long connection: connection " + std::to_string(conn->id) + " is user " +
                    std::to_string(session.uid));
}

void ServerCore::unbind(Connection& conn) {
    if (!conn.uid) return;
    auto it = m_bound.find(*conn.uid);
    // Removes the entry only if it still names this connection.
    if (it != m_bound.end() && it->second == conn.id) m_bound.erase(it);
    conn.uid.reset();
    conn.ssid.clear();
    conn.key = {};
    // A sessionExpiresAt of 0 means frameSession checks no expiry.
    conn.sessionExpiresAt = 0;
}

// Returns null when the user is not bound, or when the bound id no longer names an open
// connection.
ConnectionPtr ServerCore::connectionOf(std::int64_t uid) const {
    auto bound = m_bound.find(uid);
    if (bound == m_bound.end()) return nullptr;
    auto conn = m_connections.find(bound->second);
    return conn == m_connections.end() ? nullptr : conn->second;
}

// ---- Requests

void ServerCore::handleFrame(const ConnectionPtr& conn, std::string_view frame) {
    // A frame that does not decode is answered with kErrBadPacket and no code, since none could be
    // read.
    auto env = m_codec.decodeRequest(frame);
    if (!env) {
        core::Log::line("standin long connection: undecodable frame: " + env.error().message);
        send(conn, Value::object({{"err", kErrBadPacket}}));
        return;
    }
    const int codeValue = (*env)["code"].intValue();
    // The authentication travels under its own marker and nothing else does: a client that
    // mixes them up is told so rather than served.
    if ((codeValue == kCodeAuthenticate) != FrameCodec::hasAuthenticationMarker(frame)) {
        core::Log::line("standin long connection: code " + std::to_string(codeValue) +
                        " under the wrong marker");
        send(conn, envelope(codeValue, kErrBadPacket));
        return;
    }
    // The session is resolved before faults, so an Error fault aimed at a uid hits a frame
    // carrying that user's ssid even on a connection not yet bound; otherwise the bound uid is
    // used.
    const auto session = frameSession(*conn, (*env)["ssid"]);
    // A matching Error fault answers with its err in place of running the handler.
    if (auto forced = takeFault(LongConnectionFault::Kind::Error, codeValue,
                                session ? std::optional(session->first) : conn->uid)) {
        send(conn, envelope(codeValue, forced->err));
        return;
    }
    const auto& table = handlers();
    const auto handler = table.find(codeValue);
    if (handler == table.end()) {
        core::Log::line("standin long connection: unknown code " + std::to_string(codeValue));
        send(conn, envelope(codeValue, kErrBadPacket));
        return;
    }
    // uid 0 and an empty key unless the handler needs a session.
    Exchange ex{*this, conn, codeValue, *env, 0, CipherKey{}};
    if (handler->second.needsSession) {
        // A missing, unknown or expired ssid gets kErrSession without the handler being run.
        if (!session) {
            send(conn, envelope(codeValue, kErrSession));
            return;
        }
        ex.uid = session->first;
        ex.key = session->second;
    }
    // Runs inside the batch: whatever the handler sends waits for the commit.
    handler->second.handle(ex);
}

// Reading the session again for every frame was a good part of a chat frame's cost; a bound
// connection hears when its session ends or changes key (sessionEnded, sessionKeyChanged), so
// only the session's end in time is left to check here.
std::optional<std::pair<std::int64_t, CipherKey>> ServerCore::frameSession(const Connection& conn,
                                                                           const Value& ssid) {
    if (!ssid.isText()) return std::nullopt;
    // Fast path for the connection's own session; std::time is wall-clock seconds, and an expiry
    // of 0 never ends.
    if (conn.uid && conn.ssid == ssid.text() &&
        (conn.sessionExpiresAt == 0 || static_cast<std::int64_t>(std::time(nullptr)) < conn.sessionExpiresAt))
        return std::pair(*conn.uid, conn.key);
    // A different ssid, or one past its cached expiry, is read from the directory; the connection
    // is not rebound here.
    const auto session = m_directory->session(ssid.text());
    if (!session) return std::nullopt;
    return std::pair(session->uid, CipherKey::fromPayloadKey(session->payloadKey));
}

void ServerCore::sendPage(const ConnectionPtr& conn, std::int64_t uid, int destType, const CipherKey& key) {
    // Each round either sends a page or takes one message that can never fit off the queue;
    // the bound only guards against a store that does not let go of it.
    for (std::size_t dropped = 0; dropped <= kPageSize; ++dropped) {
        const auto read = m_directory->undeliveredMessages(uid, destType, kPageSize);
        if (!read) {
            core::Log::line("standin long connection: unread messages not read: " + read.error().message);
            send(conn, envelope(kCodeUnread, kErrServer));
            return;
        }
        const std::vector<ChatMessage>& items = *read;
        // A full page usually fits; one that does not is cut where the lengths say, not by
        // sealing it again and again.
        std::size_t count = items.size();
        // First the whole page is tried, then pageCapacity's estimate clamped to [1, count - 1],
        // then one fewer each time; with 50 items and an estimate of 30, it tries 50, 30, 29, 28
        // and so on down to 1.
        for (bool first = true;; first = false) {
            auto frame = pageFrame(items, count, destType, key);
            if (frame) {
                const auto type = static_cast<std::size_t>(destType);
                // When the page was cut, moreAfterAck for this destType holds the uid and
                // cutPageLastId the last sent id, so another page can follow the acknowledgement;
                // a full page clears it.
                auto& more = conn->moreAfterAck[type];
                if (count < items.size()) {
                    more = uid;
                    conn->cutPageLastId[type] = items[count - 1].id;
                } else {
                    more.reset();
                }
                sendFrame(conn, std::move(*frame), kCodeUnread);
                return;
            }
            // Even one message alone did not fit, so the front message is the one in the way.
            if (count <= 1) break;
            count = first ? std::clamp<std::size_t>(pageCapacity(items, destType), 1, count - 1) : count - 1;
        }
        // Stored before sizes were checked for every key: it would stop the queue for good.
        core::Log::line("standin long connection: message " + std::to_string(items.front().id) +
                        " can never fit in a frame; it is taken off the queue of user " +
                        std::to_string(uid));
        // After the drop, the next round reads the queue again without that message; a failed drop
        // ends with kErrServer.
        if (auto s = m_directory->dropUndeliverable(uid, items.front().id); !s) {
            core::Log::line("standin long connection: " + s.error().message);
            break;
        }
    }
    // Reached when a drop fails or every round was spent dropping.
    send(conn, envelope(kCodeUnread, kErrServer));
}

// ---- Sending

core::Result<std::string> ServerCore::encode(const Value& env) const {
    // The frame's length minus one byte is held against maxAnswerBytes.
    auto frame = m_codec.encodeAnswer(env);
    if (!frame) return frame.error();
    if (frame->size() - 1 > m_options.maxAnswerBytes) return core::makeError("answer longer than a frame");
    return frame;
}

// The size of the bare envelope with empty "data" is computed once per code and cached. Sealed
// bytes and one extra byte per "/" (written "\/") are added, and the whole is passed through
// sealedLength: a bare 40 plus 100 sealed bytes with 3 slashes gives sealedLength(143).
std::size_t ServerCore::answerBytes(int code, std::size_t sealedBytes, std::size_t slashes) const {
    auto known = m_bareAnswerBytes.find(code);
    if (known == m_bareAnswerBytes.end()) {
        Value env = envelope(code, kErrSuccess);
        env.set("data", std::string());
        const auto bare = foundation::json::write(env, foundation::json::Style::Pretty);
        // If the envelope cannot be written, the size is the largest value, so nothing fits.
        if (!bare) return std::numeric_limits<std::size_t>::max();
        known = m_bareAnswerBytes.emplace(code, bare->size()).first;
    }
    return sealedLength(known->second + sealedBytes + slashes);
}

bool ServerCore::fitsAnswer(int code, std::string_view sealed) const {
    // Counts the slashes actually present in this sealed text rather than assuming any.
    return answerBytes(code, sealed.size(),
                       static_cast<std::size_t>(std::count(sealed.begin(), sealed.end(), '/'))) <=
           m_options.maxAnswerBytes;
}

bool ServerCore::fitsEveryRecipient(const ChatMessage& message) const {
    // A message far below the limit needs no writing out: its page at the longest it could be
    // (every byte of its texts escaped as "\u00XX", each of its five numbers at twenty
    // characters) fits, so the page itself does.
    if (!m_barePageBytes) {
        // The page with one empty message is written once; every estimate starts from its length.
        const auto bare = foundation::json::write(
            Value::object({{"list", Value::array({unreadItem(ChatMessage{})})}, {"destType", 0}}),
            foundation::json::Style::Pretty);
        // Half the maximum is a size that fails every check while the sums below still cannot
        // wrap.
        m_barePageBytes = bare ? bare->size() : std::numeric_limits<std::size_t>::max() / 2;
    }
    constexpr std::size_t kNumbers = 5, kLongestNumber = 20, kLongestEscape = 6;
    // The bare page already holds one digit ("0") for each of the five numbers, so each number can
    // add at most 19 more characters.
    const std::size_t longest =
        *m_barePageBytes + kNumbers * (kLongestNumber - 1) +
        kLongestEscape * (message.senderName.size() + message.content.size() + message.sendTime.size());
    // Passing the sealed length as the slash count as well treats every character as "/", which
    // makes this a true upper bound.
    if (answerBytes(kCodeUnread, sealedLength(longest), sealedLength(longest)) <= m_options.maxAnswerBytes)
        return true;
    // The enciphered data's length does not depend on the key; how many of its characters are
    // "/" does, and each of those is written "\/". The longest frame has only "/".
    const auto text = foundation::json::write(
        Value::object({{"list", Value::array({unreadItem(message)})}, {"destType", message.destType}}),
        foundation::json::Style::Pretty);
    // A message that cannot be written out counts as not fitting.
    if (!text) return false;
    const std::size_t sealed = sealedLength(text->size());
    // Exact plain length, still with every sealed character taken as "/", since the real count
    // depends on each recipient's key.
    return answerBytes(kCodeUnread, sealed, sealed) <= m_options.maxAnswerBytes;
}

std::size_t ServerCore::pageCapacity(const std::vector<ChatMessage>& items, int destType) const {
    using foundation::json::Style;
    const auto empty = foundation::json::write(
        Value::object({{"list", Value::array({})}, {"destType", destType}}), Style::Pretty);
    // With 0, sendPage's clamp still tries one item.
    if (!empty) return 0;
    // An empty list is written "[", a line break, "  ]"; each item adds a line break and the
    // four blanks of its depth, a comma after the first, and four blanks on each of its lines.
    std::size_t text = empty->size() - 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto item = foundation::json::write(unreadItem(items[i]), Style::Pretty);
        if (!item) return i;
        const auto lines = static_cast<std::size_t>(std::count(item->begin(), item->end(), '\n'));
        // For example, an item written in 200 bytes over 8 line breaks adds 1 + 4 + 200 + 32 = 237
        // bytes as the first item, and 238 after it because of the comma.
        text += (i > 0 ? 1 : 0) + 1 + 4 + item->size() + 4 * lines;
        // Base64's 64 characters are about equally frequent: twice the share of "/" is allowed.
        const std::size_t sealed = sealedLength(text);
        // One character in 64 is expected to be "/"; sealed / 32 allows twice that, so 3200 sealed
        // bytes are counted with 100 slashes. Returns how many leading items fit.
        if (answerBytes(kCodeUnread, sealed, sealed / 32) > m_options.maxAnswerBytes) return i;
    }
    return items.size();
}

core::Result<std::string> ServerCore::pageFrame(const std::vector<ChatMessage>& items, std::size_t count,
                                                int destType, const CipherKey& key) const {
    Value list = Value::array({});
    // Takes the first count items, never more than there are.
    for (std::size_t i = 0; i < count && i < items.size(); ++i)
        list.append(unreadItem(items[i]));
    auto sealed =
        FrameCodec::sealPayload(Value::object({{"list", std::move(list)}, {"destType", destType}}), key);
    if (!sealed) return sealed.error();
    Value env = envelope(kCodeUnread, kErrSuccess);
    env.set("data", std::move(*sealed));
    // encode refuses an answer over maxAnswerBytes; that error is what makes sendPage try fewer
    // items.
    return encode(env);
}

void ServerCore::send(const ConnectionPtr& conn, const Value& env) {
    // An answer that cannot be encoded is logged and dropped; the peer gets nothing.
    auto frame = encode(env);
    if (!frame) {
        core::Log::line("standin long connection: answer not sent: " + frame.error().message);
        return;
    }
    // Answers that carry only "err" have no "code", and fault matching then sees whatever intValue
    // yields for it.
    sendFrame(conn, std::move(*frame), env["code"].intValue());
}

void ServerCore::sendFrame(const ConnectionPtr& conn, std::string frame, int code) {
    if (conn->closed) return;
    // Inside a batch, answers wait in m_deferred until the commit.
    if (m_inBatch) {
        m_deferred.push_back({conn, std::move(frame), code});
        return;
    }
    queue(conn, std::move(frame), code);
}

void ServerCore::queue(const ConnectionPtr& conn, std::string frame, int code) {
    if (conn->closed) return;
    // Garble and Delay faults are taken per answer when it is queued, which is after the commit
    // for batch answers.
    if (takeFault(LongConnectionFault::Kind::Garble, code, conn->uid)) frame.assign(kGarbledFrame);
    core::TimePoint when = m_loop.now();
    if (auto delay = takeFault(LongConnectionFault::Kind::Delay, code, conn->uid)) when += delay->delay;
    // A connection whose unread answers would pass its cap is closed, not just denied the answer.
    if (conn->queuedBytes + frame.size() > m_options.maxQueuedBytesPerConnection) {
        core::Log::line("standin long connection: connection " + std::to_string(conn->id) +
                        " does not read its answers; closing it");
        close(conn);
        return;
    }
    // The cap over all connections closes the connection that would pass it, whichever one has
    // most waiting.
    if (m_queuedTotal + frame.size() > m_options.maxQueuedBytesTotal) {
        logRefusal("the cap on answers waiting in all (" + std::to_string(m_options.maxQueuedBytesTotal) +
                   " bytes) closes connection " + std::to_string(conn->id));
        close(conn);
        return;
    }
    conn->queuedBytes += frame.size();
    m_queuedTotal += frame.size();
    // The answer joins the queue with its due time; pump decides whether it can leave now.
    conn->queue.push_back({std::move(frame), when});
    pump(conn);
}

void ServerCore::pump(const ConnectionPtr& conn) {
    // One write at a time per connection; the completion pumps again.
    if (conn->closed || conn->writing || conn->queue.empty()) return;
    const Outbound& head = conn->queue.front();
    const core::TimePoint now = m_loop.now();
    // A head that is not due yet holds back everything behind it, even answers that are due, so
    // answers leave in queue order; one timer is enough.
    if (head.notBefore > now) {
        if (!conn->waitTimer.active()) {
            conn->waitTimer = m_loop.after(head.notBefore - now, [weak = weak_from_this(), conn] {
                if (auto self = weak.lock()) self->pump(conn);
            });
        }
        return;
    }
    // Every answer that is due goes in one write: a batch of frames is answered with one
    // send, not one per frame.
    std::vector<asio::const_buffer> buffers;
    // Due answers from the front, stopping at the first one not yet due or at 64.
    for (const Outbound& out : conn->queue) {
        if (out.notBefore > now || buffers.size() == kMaxFramesPerWrite) break;
        buffers.push_back(asio::buffer(out.bytes));
    }
    conn->writing = true;
    // The completion pops exactly this many answers; answers queued during the write stay.
    conn->framesInFlight = buffers.size();
    // The buffers point at bytes held in the queue's entries; they are popped only once the write
    // has finished.
    asio::async_write(conn->socket, buffers,
                      [weak = weak_from_this(), conn](std::error_code ec, std::size_t) {
                          conn->writing = false;
                          auto self = weak.lock();
                          if (!self || conn->closed) return;
                          // The popped bytes are taken off the connection's and the total counts;
                          // close has already zeroed them for a closed connection.
                          for (; conn->framesInFlight > 0 && !conn->queue.empty(); --conn->framesInFlight) {
                              const std::size_t size = conn->queue.front().bytes.size();
                              conn->queuedBytes -= size;
                              self->m_queuedTotal -= size;
                              conn->queue.pop_front();
                          }
                          conn->framesInFlight = 0;
                          if (ec) {
                              self->close(conn);
                              return;
                          }
                          // A connection paused for not reading is read again once its queue is
                          // back under readPauseBytes; read ignores a call while a wait is
                          // pending.
                          if (conn->queuedBytes <= self->m_options.readPauseBytes) self->read(conn);
                          self->pump(conn);
                      });
}

// ---- Admin

core::Status ServerCore::push(std::int64_t uid, int code, const Value& payload) {
    // Only the three push codes may be sent this way.
    if (code != kCodeNotices && code != kCodeCircleNews && code != kCodeRecalls)
        return core::makeError("not a push code: " + std::to_string(code));
    if (!m_directory->user(uid)) return core::makeError("no user " + std::to_string(uid));
    auto conn = connectionOf(uid);
    if (!conn) return core::makeError("user " + std::to_string(uid) + " is not online");
    // Sealed with the key cached on the bound connection.
    auto sealed = FrameCodec::sealPayload(payload, conn->key);
    if (!sealed) return sealed.error();
    // kErrPushed in place of a success code marks the answer as sent unasked.
    Value env = envelope(code, kErrPushed);
    env.set("data", std::move(*sealed));
    auto frame = encode(env);
    if (!frame) return frame.error();
    // Outside a batch, so the answer is queued at once.
    sendFrame(conn, std::move(*frame), code);
    return core::Status::success();
}

core::Result<std::int64_t> ServerCore::sendChat(const ChatMessage& message) {
    if (!m_directory->user(message.senderId))
        return core::makeError("no user " + std::to_string(message.senderId), kErrNoSuchUser);
    ChatMessage m = message;
    // Unique across restarts: a hash seen again within a day is taken for a resend.
    if (m.hash.empty()) m.hash = crypto::md5Hex(crypto::randomBytes(16));
    // Validation comes after the hash, but before anything is stored.
    if (m.destType != kDestUser && m.destType != kDestGroup)
        return core::makeError("destType must be 0 or 1", kErrBadPacket);
    if (m.msgType < 0 || m.msgType > 2) return core::makeError("msgType must be 0, 1 or 2", kErrBadPacket);
    // Like a batch of frames: the deliveries leave once the message has been committed.
    std::optional<std::int64_t> id;
    // Same deferral as received: deliveries to recipients leave only after the commit.
    m_inBatch = true;
    const core::Status stored = m_directory->batch([&]() -> core::Status {
        auto posted = postChat(m, ChatSender::Admin);
        if (!posted) return posted.error();
        id = *posted;
        return {};
    });
    m_inBatch = false;
    auto deferred = std::move(m_deferred);
    m_deferred.clear();
    // On failure the deferred deliveries are dropped, so no recipient sees a message that was not
    // stored.
    if (!stored) return stored.error();
    for (auto& d : deferred)
        queue(d.conn, std::move(d.frame), d.code);
    // Set inside the batch whenever it succeeded.
    return *id;
}

void ServerCore::sessionKeyChanged(const std::string& ssid) {
    // The session is read once; every connection bound to it takes the new key, or, if the session
    // is gone, is sent back to authenticate.
    const auto session = m_directory->session(ssid);
    for (const auto& conn : connectionsOf(ssid)) {
        if (session)
            conn->key = CipherKey::fromPayloadKey(session->payloadKey);
        else
            endSessionOn(conn);
    }
}

core::Status ServerCore::sendSignal(std::int64_t uid, int code) {
    // Only the three signal codes are accepted; the answer carries no data.
    if (code != kCodeLoggedInElsewhere && code != kCodeReconnect && code != kCodeRearm)
        return core::makeError("not a signal code: " + std::to_string(code));
    auto conn = connectionOf(uid);
    if (!conn) return core::makeError("user " + std::to_string(uid) + " is not online");
    send(conn, envelope(code, kErrPushed));
    return core::Status::success();
}

core::Status ServerCore::expireSession(const std::string& ssid) {
    // Connections on the session are told even when the directory did not know it; the status
    // still reports the unknown session.
    const bool known = m_directory->expireSession(ssid);
    sessionEnded(ssid);
    return known ? core::Status::success() : core::Status(core::makeError("no such session"));
}

void ServerCore::sessionEnded(const std::string& ssid) {
    for (const auto& conn : connectionsOf(ssid))
        endSessionOn(conn);
}

void ServerCore::sessionLoggedOut(const std::string& ssid) {
    // Unlike sessionEnded, logging out unbinds quietly, with no answer to the client.
    for (const auto& conn : connectionsOf(ssid))
        unbind(*conn);
}

// A linear scan of all connections, matching both a bound user and the ssid.
std::vector<ConnectionPtr> ServerCore::connectionsOf(const std::string& ssid) const {
    std::vector<ConnectionPtr> out;
    for (const auto& [id, conn] : m_connections)
        if (conn->uid && conn->ssid == ssid) out.push_back(conn);
    return out;
}

// The client hears it at once rather than at its next request or heartbeat, and logs in again
// and authenticates on this same connection: its deadline to do so starts now, not when the
// connection was opened.
void ServerCore::endSessionOn(const ConnectionPtr& conn) {
    unbind(*conn);
    // Restarting openedAt gives the client a full authenticationDeadline to authenticate again
    // before sweep drops it.
    conn->openedAt = m_loop.now();
    send(conn, envelope(kCodeAuthenticate, kErrSession));
}

core::Status ServerCore::injectFault(const LongConnectionFault& fault) {
    // A fault is refused unless it fires at least once, and a Delay fault only with a positive
    // delay.
    if (fault.count < 1) return core::makeError("a fault needs a count of at least 1");
    if (fault.kind == LongConnectionFault::Kind::Delay && fault.delay <= core::Duration::zero())
        return core::makeError("a delay must be positive");
    m_faults.push_back(fault);
    return core::Status::success();
}

std::optional<LongConnectionFault> ServerCore::takeFault(LongConnectionFault::Kind kind, int code,
                                                         std::optional<std::int64_t> uid) {
    // The first matching fault in insertion order is taken. Code 0 and uid 0 match anything; a
    // fault aimed at a uid never matches an unbound connection with no session. A fault with count
    // 3 fires three times, and the copy returned still shows the count before its decrement.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->kind != kind || (it->code != 0 && it->code != code) || (it->uid != 0 && it->uid != uid))
            continue;
        LongConnectionFault taken = *it;
        if (--it->count == 0) m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

std::vector<std::int64_t> ServerCore::onlineUsers() const {
    std::vector<std::int64_t> users;
    // One entry per bound user, taken from m_bound.
    for (const auto& [uid, id] : m_bound)
        users.push_back(uid);
    return users;
}

} // namespace longconn

// ---- The public face

using longconn::ServerCore;

// ServerCore is held in a shared_ptr because its timers and handlers capture weak_from_this.
LongConnectionServer::LongConnectionServer(core::RunLoop& loop, std::shared_ptr<Directory> directory,
                                           LongConnectionOptions options)
    : m_impl(std::make_shared<ServerCore>(loop, std::move(directory), std::move(options))) {}

LongConnectionServer::~LongConnectionServer() {
    // Runs stop on the destroying thread directly, not through runOnLoop.
    m_impl->stop();
}

core::Status LongConnectionServer::start() {
    return m_impl->start();
}
void LongConnectionServer::stop() {
    m_impl->stop();
}
std::uint16_t LongConnectionServer::port() const {
    return m_impl->port();
}

namespace {
// The error each forwarded call passes to runOnLoop as its result for when the loop gives none.
const core::Status kNoAnswer = core::makeError("the long-connection server did not answer");
}

core::Status LongConnectionServer::push(std::int64_t uid, int code, const Value& payload) {
    // Each admin call runs on the loop's thread, which owns every connection and map; the
    // arguments are copied into the closure.
    return m_impl->runOnLoop<core::Status>(
        [uid, code, payload](ServerCore& impl) { return impl.push(uid, code, payload); }, kNoAnswer);
}

core::Result<std::int64_t> LongConnectionServer::sendChat(const ChatMessage& message) {
    // The message is copied into the closure, so the caller's copy is not touched from the loop.
    return m_impl->runOnLoop<core::Result<std::int64_t>>(
        [message](ServerCore& impl) { return impl.sendChat(message); },
        core::Result<std::int64_t>(kNoAnswer.error()));
}

void LongConnectionServer::sessionKeyChanged(const std::string& ssid) {
    (void)m_impl->runOnLoop<bool>(
        [ssid](ServerCore& impl) {
            impl.sessionKeyChanged(ssid);
            return true;
        },
        false);
}

core::Status LongConnectionServer::sendSignal(std::int64_t uid, int code) {
    return m_impl->runOnLoop<core::Status>(
        [uid, code](ServerCore& impl) { return impl.sendSignal(uid, code); }, kNoAnswer);
}

core::Status LongConnectionServer::expireSession(const std::string& ssid) {
    return m_impl->runOnLoop<core::Status>([ssid](ServerCore& impl) { return impl.expireSession(ssid); },
                                           kNoAnswer);
}

std::vector<std::int64_t> LongConnectionServer::onlineUsers() {
    // With no answer from the loop, the caller gets an empty list.
    return m_impl->runOnLoop<std::vector<std::int64_t>>([](ServerCore& impl) { return impl.onlineUsers(); },
                                                        {});
}

void LongConnectionServer::sessionEnded(const std::string& ssid) {
    (void)m_impl->runOnLoop<bool>(
        [ssid](ServerCore& impl) {
            impl.sessionEnded(ssid);
            return true;
        },
        false);
}

void LongConnectionServer::sessionLoggedOut(const std::string& ssid) {
    (void)m_impl->runOnLoop<bool>(
        [ssid](ServerCore& impl) {
            impl.sessionLoggedOut(ssid);
            return true;
        },
        false);
}

core::Status LongConnectionServer::injectFault(const LongConnectionFault& fault) {
    // The fault is copied into the closure and checked on the loop's thread.
    return m_impl->runOnLoop<core::Status>([fault](ServerCore& impl) { return impl.injectFault(fault); },
                                           kNoAnswer);
}

void LongConnectionServer::clearFaults() {
    (void)m_impl->runOnLoop<bool>(
        [](ServerCore& impl) {
            impl.clearFaults();
            return true;
        },
        false);
}

} // namespace standin
