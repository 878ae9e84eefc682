#include "standin/HttpListener.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace standin {

namespace {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

// What the request screening may tell the connection that carries the request.
class ConnectionControl {
public:
    virtual ~ConnectionControl() = default;
    // The answer to this request is the last on the connection.
    virtual void closeAfter() = 0;
    // This request gets no answer: the connection ends now.
    virtual void dropNow() = 0;
};

thread_local ConnectionControl* t_connection = nullptr;

// How long and how much a refused request's remaining body is read and dropped.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kMaxDrainBytes = 1024 * 1024;
// A worker gets a whole request: whatever it still reads of the socket (nothing, unless a
// request is read otherwise than the waiting room read it) has this long at most.
constexpr auto kWorkerReadTime = std::chrono::seconds(2);
// The bytes one read of the waiting room takes.
constexpr std::size_t kRoomReadBytes = 64 * 1024;

// What the waiting room answers before it closes a connection whose body came too slowly or
// that made room for others.
constexpr std::string_view kBodyTooSlow =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kBodyCapped =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

int remainingMs(TimePoint deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits for the socket to be ready for events until the deadline.
bool waitFor(int fd, short events, TimePoint deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = remainingMs(deadline);
        const int n = ::poll(&p, 1, ms);
        if (n > 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 && ms > 0 && SteadyClock::now() < deadline) continue;
        return false;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// The bytes of one connection as httplib reads and writes them: first what the waiting room
// already read, then the socket (through TLS when there is one), never past the deadlines.
class SocketStream final : public httplib::Stream, public ConnectionControl {
public:
    SocketStream(int fd, SSL* ssl, std::string buffered, TimePoint readDeadline,
                 std::chrono::milliseconds writeTimeout)
        : m_fd(fd), m_ssl(ssl), m_buffer(std::move(buffered)), m_readDeadline(readDeadline),
          m_writeTimeout(writeTimeout) {}

    bool is_readable() const override {
        return m_pos < m_buffer.size() || (m_ssl && SSL_pending(m_ssl) > 0) ||
               waitFor(m_fd, POLLIN, m_readDeadline);
    }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, SteadyClock::now() + m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_pos < m_buffer.size()) {
            const std::size_t n = std::min(size, m_buffer.size() - m_pos);
            std::copy_n(m_buffer.data() + m_pos, n, ptr);
            m_pos += n;
            return static_cast<ssize_t>(n);
        }
        for (;;) {
            if (m_ssl) {
                const int n = SSL_read(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
                if (n > 0) return n;
                const int err = SSL_get_error(m_ssl, n);
                if (err == SSL_ERROR_ZERO_RETURN) return 0;
                if (err == SSL_ERROR_WANT_READ && waitFor(m_fd, POLLIN, m_readDeadline)) continue;
                if (err == SSL_ERROR_WANT_WRITE && waitFor(m_fd, POLLOUT, m_readDeadline)) continue;
                return -1;
            }
            const ssize_t n = ::recv(m_fd, ptr, size, MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLIN, m_readDeadline)) continue;
            return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (m_dropped) return -1;
        const TimePoint deadline = SteadyClock::now() + m_writeTimeout;
        for (;;) {
            if (m_ssl) {
                const int n = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
                if (n > 0) return n;
                const int err = SSL_get_error(m_ssl, n);
                if (err == SSL_ERROR_WANT_WRITE && waitFor(m_fd, POLLOUT, deadline)) continue;
                if (err == SSL_ERROR_WANT_READ && waitFor(m_fd, POLLIN, deadline)) continue;
                return -1;
            }
            const ssize_t n = ::send(m_fd, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLOUT, deadline)) continue;
            return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_fd, false, ip, port);
    }
    socket_t socket() const override { return m_fd; }

    void closeAfter() override { m_closeAfter = true; }
    void dropNow() override {
        m_dropped = true;
        ::shutdown(m_fd, SHUT_RDWR);
    }
    bool mustClose() const { return m_closeAfter; }
    // What arrived beyond this request: the start of the next one.
    std::string leftover() { return m_buffer.substr(std::min(m_pos, m_buffer.size())); }

private:
    int m_fd;
    SSL* m_ssl;
    std::string m_buffer;
    std::size_t m_pos = 0;
    TimePoint m_readDeadline;
    std::chrono::milliseconds m_writeTimeout;
    bool m_closeAfter = false;
    bool m_dropped = false;
};

// Raw bytes in, written bytes out: the fuzz target's connection.
class MemoryStream final : public httplib::Stream, public ConnectionControl {
public:
    explicit MemoryStream(std::string_view input) : m_input(input) {}
    bool is_readable() const override { return m_pos < m_input.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, m_input.size() - m_pos);
        std::copy_n(m_input.data() + m_pos, n, ptr);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (m_dropped) return -1;
        output.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return -1; }
    void closeAfter() override { closed = true; }
    void dropNow() override { closed = m_dropped = true; }
    bool atEnd() const { return m_pos >= m_input.size(); }

    std::string output;
    bool closed = false;

private:
    std::string_view m_input;
    std::size_t m_pos = 0;
    bool m_dropped = false;
};

// The methods whose content httplib reads before routing (without a length: until the
// connection ends).
bool methodHasContent(std::string_view method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

bool expectsBody(const httplib::Request& req) {
    return methodHasContent(req.method);
}

bool isContentLength(std::string_view length) {
    return !length.empty() && length.size() <= 18 &&
           length.find_first_not_of("0123456789") == std::string::npos;
}

bool sameHeaderName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmedValue(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

// What the waiting room must know of a whole request head: the bytes of body that follow it
// before a worker may take the request, and where the "Expect: 100-continue" line is.
struct RequestHeadFacts {
    std::size_t bodyBytes = 0;
    std::size_t expectBegin = std::string::npos; // the line with its CRLF, when the body is awaited
    std::size_t expectEnd = 0;
};

// Reads the head as httplib will (the first "Content-Length" counts, names in any case). Only
// a body that the screening below lets through is awaited: a refused one is answered without a
// byte of it read.
RequestHeadFacts requestHeadFacts(std::string_view head, std::size_t maxBody) {
    RequestHeadFacts facts;
    const std::size_t firstEnd = head.find("\r\n");
    if (firstEnd == std::string_view::npos) return facts;
    const std::string_view requestLine = head.substr(0, firstEnd);
    const std::string_view method = requestLine.substr(0, requestLine.find(' '));
    std::optional<std::string_view> length;
    bool chunked = false;
    std::size_t expectBegin = std::string::npos, expectEnd = 0;
    for (std::size_t at = firstEnd + 2; at < head.size();) {
        std::size_t end = head.find("\r\n", at);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(at, end - at);
        if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            const std::string_view name = line.substr(0, colon);
            const std::string_view value = trimmedValue(line.substr(colon + 1));
            if (sameHeaderName(name, "Content-Length")) {
                if (!length) length = value;
            } else if (sameHeaderName(name, "Transfer-Encoding")) {
                chunked = true;
            } else if (sameHeaderName(name, "Expect") && sameHeaderName(value, "100-continue")) {
                expectBegin = at;
                expectEnd = std::min(end + 2, head.size());
            }
        }
        at = end + 2;
    }
    if (!methodHasContent(method) || chunked || !length || !isContentLength(*length)) return facts;
    const unsigned long long bytes = std::stoull(std::string(*length));
    if (bytes > maxBody) return facts;
    facts.bodyBytes = static_cast<std::size_t>(bytes);
    if (facts.bodyBytes > 0) {
        facts.expectBegin = expectBegin;
        facts.expectEnd = expectEnd;
    }
    return facts;
}

// Bodies must say how long they are, and not be longer than the listener takes: anything
// else is refused before a byte of it is read, and the connection ends with the answer.
int screen(const httplib::Request& req, std::size_t maxBody) {
    if (!expectsBody(req)) return 0;
    if (req.has_header("Transfer-Encoding") || !req.has_header("Content-Length")) return 411;
    const std::string length = req.get_header_value("Content-Length");
    if (!isContentLength(length)) return 400;
    if (std::stoull(length) > maxBody) return 413;
    return 0;
}

} // namespace

// The waiting room and the workers of one listener.
class HttpListener::FrontDoor : public std::enable_shared_from_this<FrontDoor> {
public:
    FrontDoor(HttpListener& server, const HttpLimits& limits, SSL_CTX* tls)
        : m_server(server), m_limits(limits), m_tls(tls) {
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~FrontDoor() {
        stop();
        if (m_wake >= 0) ::close(m_wake);
    }

    void start() {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
        m_stopping = false;
        m_room = std::thread([this] { waitingRoom(); });
        for (std::size_t i = 0; i < m_limits.workers; ++i)
            m_workers.emplace_back([this] { work(); });
    }

    void stop() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_started) return;
            m_stopping = true;
            // Requests being served end at their next read or write.
            for (int fd : m_serving)
                ::shutdown(fd, SHUT_RDWR);
        }
        wake();
        m_ready.notify_all();
        if (m_room.joinable()) m_room.join();
        for (auto& t : m_workers)
            if (t.joinable()) t.join();
        m_workers.clear();
        std::lock_guard lock(m_mutex);
        for (auto& e : m_incoming)
            drop(e);
        m_incoming.clear();
        for (auto& e : m_readyQueue)
            drop(e);
        m_readyQueue.clear();
        m_waiting = 0;
        m_started = false;
    }

    // A new connection from the accepting thread.
    void admit(int fd) {
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        Entry e;
        e.fd = fd;
        e.deadline = SteadyClock::now() + m_limits.headTimeout;
        int port = 0;
        addressOf(fd, true, e.address, port);
        if (m_tls) {
            e.ssl = SSL_new(m_tls);
            if (!e.ssl || SSL_set_fd(e.ssl, fd) != 1) {
                drop(e);
                return;
            }
        }
        {
            std::lock_guard lock(m_mutex);
            // The waiting room makes room for newcomers itself; this only guards against a
            // flood arriving faster than it takes them in.
            if (m_stopping || m_incoming.size() >= 4 * m_limits.maxWaiting + 64) {
                refused("connections arrive faster than they are taken in; one is refused");
                drop(e);
                return;
            }
            ++m_waiting;
            m_incoming.push_back(std::move(e));
        }
        wake();
    }

private:
    struct Entry {
        int fd = -1;
        SSL* ssl = nullptr;
        bool handshaken = false;
        bool wantWrite = false;
        std::string buffer;
        TimePoint deadline;
        std::size_t served = 0;
        // Answered and closing: what the client still sends is read and dropped for a while,
        // so that the answer reaches it instead of a reset.
        bool draining = false;
        std::size_t drained = 0;
        // The peer's address, which the caps on bodies being received go by.
        std::string address;
        // The request being read: the end of its head (0 until the head is whole; the buffer
        // was searched up to `scanned`), and its whole length, head and body.
        std::size_t headEnd = 0;
        std::size_t scanned = 0;
        std::size_t need = 0;
        // Receiving the body (counted in the caps) since bodyStart.
        bool inBody = false;
        TimePoint bodyStart;
        // Closed to make room for another body (answered 503).
        bool capped = false;

        void nextRequest() {
            headEnd = scanned = need = 0;
            inBody = capped = false;
        }
        bool wholeRequest() const { return headEnd != 0 && buffer.size() >= need; }
    };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
    }

    static void drop(Entry& e) {
        if (e.ssl) SSL_free(e.ssl);
        e.ssl = nullptr;
        if (e.fd >= 0) {
            ::shutdown(e.fd, SHUT_RDWR);
            ::close(e.fd);
        }
        e.fd = -1;
    }

    // Called with m_mutex held. One line for the first and then one per hundred.
    void refused(const std::string& what) {
        if (m_refusals++ % 100 == 0)
            core::Log::line("standin " + m_limits.name + ": " + what + " (" + std::to_string(m_refusals) +
                            " refused so far)");
    }

    enum class Progress { Waiting, Ready, Gone };

    // Writes what the socket takes at once; true when all of it went.
    static bool tell(Entry& e, std::string_view bytes) {
        if (e.ssl) {
            if (!e.handshaken) return false;
            const int n = SSL_write(e.ssl, bytes.data(), static_cast<int>(bytes.size()));
            if (n <= 0) ERR_clear_error();
            return n == static_cast<int>(bytes.size());
        }
        return ::send(e.fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Looks for the end of the head in what arrived since the last look.
    void findHead(Entry& e) const {
        if (e.headEnd != 0 || e.scanned >= e.buffer.size()) return;
        const std::size_t from = e.scanned >= 3 ? e.scanned - 3 : 0;
        const std::size_t at = e.buffer.find("\r\n\r\n", from);
        e.scanned = e.buffer.size();
        if (at == std::string::npos) return;
        e.headEnd = at + 4;
        const RequestHeadFacts facts =
            requestHeadFacts(std::string_view(e.buffer).substr(0, e.headEnd), m_limits.maxBodyBytes);
        e.need = e.headEnd + facts.bodyBytes;
        if (facts.expectBegin != std::string::npos && e.buffer.size() < e.need) {
            // The client waits for a go-ahead before its body: it has it here, and the worker
            // (which would give it again) never sees the line.
            if (!tell(e, kContinue)) return;
            const std::size_t lineBytes = facts.expectEnd - facts.expectBegin;
            e.buffer.erase(facts.expectBegin, lineBytes);
            e.headEnd -= lineBytes;
            e.need -= lineBytes;
            e.scanned = e.buffer.size();
        }
    }

    // Reads what has arrived, up to the end of the request; drives the TLS handshake first.
    Progress progress(Entry& e) {
        if (e.draining) {
            char sink[16384];
            for (;;) {
                const ssize_t n = ::recv(e.fd, sink, sizeof sink, MSG_DONTWAIT);
                if (n > 0) {
                    e.drained += static_cast<std::size_t>(n);
                    if (e.drained > kMaxDrainBytes) return Progress::Gone;
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return Progress::Waiting;
                return Progress::Gone;
            }
        }
        if (e.ssl && !e.handshaken) {
            const int rc = SSL_accept(e.ssl);
            if (rc != 1) {
                const int err = SSL_get_error(e.ssl, rc);
                if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
                    e.wantWrite = err == SSL_ERROR_WANT_WRITE;
                    return Progress::Waiting;
                }
                ERR_clear_error();
                return Progress::Gone;
            }
            e.handshaken = true;
            e.wantWrite = false;
        }
        for (;;) {
            findHead(e);
            if (e.wholeRequest()) return Progress::Ready;
            if (e.headEnd == 0 ? e.buffer.size() > m_limits.maxHeadBytes
                               : e.headEnd > m_limits.maxHeadBytes + 4)
                return Progress::Gone;
            // A body is read up to its end only: what follows is the next request's.
            const std::size_t want =
                e.headEnd == 0 ? kRoomReadBytes : std::min(kRoomReadBytes, e.need - e.buffer.size());
            if (e.ssl) {
                const int n = SSL_read(e.ssl, m_chunk.data(), static_cast<int>(want));
                if (n > 0) {
                    e.buffer.append(m_chunk.data(), static_cast<std::size_t>(n));
                    continue;
                }
                const int err = SSL_get_error(e.ssl, n);
                if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
                    e.wantWrite = err == SSL_ERROR_WANT_WRITE;
                    return Progress::Waiting;
                }
                ERR_clear_error();
                return Progress::Gone;
            }
            const ssize_t n = ::recv(e.fd, m_chunk.data(), want, MSG_DONTWAIT);
            if (n > 0) {
                e.buffer.append(m_chunk.data(), static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return Progress::Waiting;
            return Progress::Gone;
        }
    }

    // When a body received so far must be whole, or must have come further: its time before
    // the least rate counts, plus a second for each least rate's worth that came, never past
    // its most time.
    TimePoint bodyDeadline(const Entry& e) const {
        const std::uint64_t received = e.buffer.size() - std::min(e.buffer.size(), e.headEnd);
        const std::uint64_t rate = std::max<std::uint64_t>(m_limits.bodyLeastBytesPerSecond, 1);
        const auto earned = std::chrono::milliseconds(static_cast<long long>(received * 1000 / rate));
        return std::min(e.bodyStart + m_limits.bodyTimeout + earned, e.bodyStart + m_limits.bodyMostTime);
    }

    // A whole head whose body is still coming: counted in the caps on bodies, which make room
    // by closing the one of the address (or of all) that has been sending longest.
    void startBody(Entry& e, std::list<Entry>& entries, TimePoint now) {
        e.inBody = true;
        e.bodyStart = now;
        ++m_bodies;
        const std::size_t ofAddress = ++m_bodiesOf[e.address];
        auto longestSending = [&](bool sameAddress) -> Entry* {
            Entry* longest = nullptr;
            for (Entry& other : entries)
                if (&other != &e && other.inBody && (!sameAddress || other.address == e.address) &&
                    (!longest || other.bodyStart < longest->bodyStart))
                    longest = &other;
            return longest;
        };
        const bool pastAddress = ofAddress > m_limits.maxBodiesPerAddress;
        if (!pastAddress && m_bodies <= m_limits.maxBodies) return;
        if (Entry* victim = longestSending(pastAddress)) {
            endBody(*victim);
            victim->capped = true;
            std::lock_guard lock(m_mutex);
            refused(pastAddress
                        ? "the cap on bodies one address sends at once (" +
                              std::to_string(m_limits.maxBodiesPerAddress) + ") closes its longest sending"
                        : "the cap on bodies received at once (" + std::to_string(m_limits.maxBodies) +
                              ") closes the longest sending");
        }
    }

    // The body no longer counts in the caps (it is whole, or its connection goes).
    void endBody(Entry& e) {
        if (!e.inBody) return;
        e.inBody = false;
        --m_bodies;
        auto it = m_bodiesOf.find(e.address);
        if (it != m_bodiesOf.end() && --it->second == 0) m_bodiesOf.erase(it);
    }

    // One thread waits on every connection that has no whole request yet.
    void waitingRoom() {
        std::list<Entry> entries;
        std::vector<pollfd> fds;
        auto leave = [&](std::list<Entry>::iterator it) {
            endBody(*it);
            --m_waiting;
            drop(*it);
            return entries.erase(it);
        };
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) break;
                for (auto& e : m_incoming)
                    entries.push_back(std::move(e));
                m_incoming.clear();
            }
            // Past the cap the longest waiting for a head goes: whoever holds connections
            // open without sending cannot keep newcomers out (bodies have caps of their own).
            for (std::size_t heads = entries.size() - m_bodies; heads > m_limits.maxWaiting; --heads) {
                auto oldest =
                    std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.inBody; });
                if (oldest == entries.end()) break;
                std::lock_guard lock(m_mutex);
                refused("the cap on waiting connections (" + std::to_string(m_limits.maxWaiting) +
                        ") closes the longest waiting");
                --m_waiting;
                drop(*oldest);
                entries.erase(oldest);
            }
            // Bytes already taken in (by us, or deciphered and kept by TLS) that no poll would
            // report.
            auto takenIn = [](const Entry& e) {
                return !e.draining && (e.wholeRequest() || (e.headEnd == 0 && e.scanned < e.buffer.size()) ||
                                       (e.ssl && SSL_pending(e.ssl) > 0));
            };
            fds.assign(1, pollfd{m_wake, POLLIN, 0});
            TimePoint next = SteadyClock::now() + std::chrono::seconds(60);
            for (auto& e : entries) {
                fds.push_back(pollfd{e.fd, static_cast<short>(e.wantWrite ? POLLOUT : POLLIN), 0});
                next = std::min(next, e.deadline);
            }
            const bool anyReady = std::any_of(entries.begin(), entries.end(), takenIn);
            const int n = ::poll(fds.data(), fds.size(), anyReady ? 0 : remainingMs(next));
            if (n < 0 && errno != EINTR) break;
            if (fds[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] auto r = ::read(m_wake, &count, sizeof count);
            }
            const TimePoint now = SteadyClock::now();
            std::size_t i = 1;
            for (auto it = entries.begin(); it != entries.end(); ++i) {
                Entry& e = *it;
                Progress p = Progress::Waiting;
                if (!e.capped && (takenIn(e) || (i < fds.size() && fds[i].revents))) p = progress(e);
                if (p == Progress::Waiting && !e.capped && !e.draining && e.headEnd != 0 && !e.inBody)
                    startBody(e, entries, now);
                if (p == Progress::Waiting && e.inBody) e.deadline = bodyDeadline(e);
                if (p == Progress::Waiting && !e.capped && now >= e.deadline) {
                    if (e.inBody) tell(e, kBodyTooSlow);
                    p = Progress::Gone;
                }
                if (p == Progress::Waiting) {
                    ++it;
                    continue;
                }
                endBody(e);
                std::unique_lock lock(m_mutex);
                --m_waiting;
                if (p == Progress::Ready && m_readyQueue.size() < m_limits.maxReady) {
                    m_readyQueue.push_back(std::move(e));
                    lock.unlock();
                    m_ready.notify_one();
                } else {
                    if (p == Progress::Ready)
                        refused("every worker is busy and " + std::to_string(m_limits.maxReady) +
                                " requests wait; a connection is closed");
                    lock.unlock();
                    drop(e);
                }
                it = entries.erase(it);
            }
            // The bodies closed to make room, wherever they stood.
            for (auto it = entries.begin(); it != entries.end();) {
                if (!it->capped) {
                    ++it;
                    continue;
                }
                tell(*it, kBodyCapped);
                std::lock_guard lock(m_mutex);
                it = leave(it);
            }
        }
        std::lock_guard lock(m_mutex);
        for (auto it = entries.begin(); it != entries.end();)
            it = leave(it);
    }

    // Serves one whole request at a time; a connection that stays open goes back to the
    // waiting room for its next one.
    void work() {
        for (;;) {
            Entry e;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_stopping || !m_readyQueue.empty(); });
                if (m_stopping) return;
                e = std::move(m_readyQueue.front());
                m_readyQueue.pop_front();
                m_serving.insert(e.fd);
            }
            SocketStream stream(e.fd, e.ssl, std::move(e.buffer),
                                SteadyClock::now() + std::min<std::chrono::milliseconds>(m_limits.bodyTimeout,
                                                                                         kWorkerReadTime),
                                m_limits.writeTimeout);
            ++e.served;
            bool closed = false;
            t_connection = &stream;
            const bool ok = m_server.process_request(stream, e.served >= m_limits.maxRequestsPerConnection,
                                                     closed, [](httplib::Request&) {});
            t_connection = nullptr;
            bool keep = ok && !closed && !stream.mustClose() && e.served < m_limits.maxRequestsPerConnection;
            // A refused request's body may still be coming: the connection ends once the
            // client has had the answer.
            const bool drain = ok && stream.mustClose();
            if (drain) {
                if (e.ssl) SSL_shutdown(e.ssl);
                ::shutdown(e.fd, SHUT_WR);
            }
            {
                std::lock_guard lock(m_mutex);
                m_serving.erase(e.fd);
                keep = keep && !m_stopping;
                if ((keep || drain) && !m_stopping) {
                    e.buffer = keep ? stream.leftover() : std::string();
                    e.nextRequest();
                    e.draining = drain;
                    e.deadline = SteadyClock::now() + (drain ? kDrainTime : m_limits.keepAliveTimeout);
                    ++m_waiting;
                    m_incoming.push_back(std::move(e));
                    keep = true;
                }
            }
            if (keep) {
                wake();
            } else {
                if (e.ssl && ok) SSL_shutdown(e.ssl);
                drop(e);
            }
        }
    }

    HttpListener& m_server;
    HttpLimits m_limits;
    SSL_CTX* m_tls;
    int m_wake = -1;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_started = false;
    bool m_stopping = false;
    std::size_t m_waiting = 0; // in the waiting room or on their way into it
    std::size_t m_refusals = 0;
    // The waiting room's own: bodies being received, of all and of each address, and the
    // bytes of one read.
    std::size_t m_bodies = 0;
    std::map<std::string, std::size_t> m_bodiesOf;
    std::vector<char> m_chunk = std::vector<char>(kRoomReadBytes);
    std::vector<Entry> m_incoming;
    std::deque<Entry> m_readyQueue;
    std::set<int> m_serving;
    std::thread m_room;
    std::vector<std::thread> m_workers;
};

namespace {

// httplib's accepting thread hands each new connection over at once.
class HandOver final : public httplib::TaskQueue {
public:
    explicit HandOver(std::shared_ptr<HttpListener::FrontDoor> door) : m_door(std::move(door)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override;

private:
    std::shared_ptr<HttpListener::FrontDoor> m_door;
};

} // namespace

void HandOver::shutdown() {
    m_door->stop();
}

HttpListener::HttpListener(HttpLimits limits, SSL_CTX* tls) : m_limits(std::move(limits)), m_tls(tls) {
    m_door = std::make_shared<FrontDoor>(*this, m_limits, m_tls);
    new_task_queue = [door = m_door] {
        door->start();
        return new HandOver(door);
    };
    set_payload_max_length(m_limits.maxBodyBytes);
    const std::size_t maxBody = m_limits.maxBodyBytes;
    auto refuse = [maxBody](const httplib::Request& req, httplib::Response& res) {
        const int status = screen(req, maxBody);
        if (status == 0) return false;
        res.status = status;
        res.set_header("Connection", "close");
        if (t_connection) t_connection->closeAfter();
        return true;
    };
    set_pre_routing_handler([refuse](const httplib::Request& req, httplib::Response& res) {
        return refuse(req, res) ? HandlerResponse::Handled : HandlerResponse::Unhandled;
    });
    // A client that waits for "100 Continue" hears the refusal before it sends the body.
    set_expect_100_continue_handler([refuse](const httplib::Request& req, httplib::Response& res) {
        return refuse(req, res) ? res.status : 100;
    });
}

HttpListener::~HttpListener() {
    stop();
    m_door->stop();
    if (m_tls) SSL_CTX_free(m_tls);
}

bool HttpListener::dropConnection() {
    if (!t_connection) return false;
    t_connection->dropNow();
    return true;
}

bool HttpListener::process_and_close_socket(socket_t sock) {
    m_door->admit(sock);
    return true;
}

void HttpListener::widenBacklog(int backlog) {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, backlog);
}

std::string HttpListener::answerRaw(std::string_view bytes) {
    MemoryStream stream(bytes);
    t_connection = &stream;
    for (std::size_t served = 0;
         served < m_limits.maxRequestsPerConnection && !stream.atEnd() && !stream.closed; ++served) {
        bool closed = false;
        if (!process_request(stream, false, closed, [](httplib::Request&) {}) || closed) break;
    }
    t_connection = nullptr;
    return std::move(stream.output);
}

core::Result<SSL_CTX*> HttpListener::tlsContext(const std::string& certPath, const std::string& keyPath) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return core::makeError("cannot make a TLS context");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(ctx, certPath.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyPath.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        ERR_clear_error();
        SSL_CTX_free(ctx);
        return core::makeError("the HTTPS listener cannot use the server certificate");
    }
    return ctx;
}

} // namespace standin
