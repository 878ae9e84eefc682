#include "standin/HttpListener.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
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

bool hasWholeHead(const std::string& buffer) {
    return buffer.find("\r\n\r\n") != std::string::npos;
}

// Bytes already taken in (by us, or deciphered and kept by TLS) that no poll would report.
bool hasTakenIn(const std::string& buffer, SSL* ssl) {
    return hasWholeHead(buffer) || (ssl && SSL_pending(ssl) > 0);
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

bool expectsBody(const httplib::Request& req) {
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
}

// Bodies must say how long they are, and not be longer than the listener takes: anything
// else is refused before a byte of it is read, and the connection ends with the answer.
int screen(const httplib::Request& req, std::size_t maxBody) {
    if (!expectsBody(req)) return 0;
    if (req.has_header("Transfer-Encoding") || !req.has_header("Content-Length")) return 411;
    const std::string length = req.get_header_value("Content-Length");
    if (length.empty() || length.size() > 18 || length.find_first_not_of("0123456789") != std::string::npos)
        return 400;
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

    // Reads what has arrived; drives the TLS handshake first.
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
        char chunk[4096];
        for (;;) {
            if (hasWholeHead(e.buffer)) return Progress::Ready;
            if (e.buffer.size() > m_limits.maxHeadBytes) return Progress::Gone;
            if (e.ssl) {
                const int n = SSL_read(e.ssl, chunk, sizeof chunk);
                if (n > 0) {
                    e.buffer.append(chunk, static_cast<std::size_t>(n));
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
            const ssize_t n = ::recv(e.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                e.buffer.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return Progress::Waiting;
            return Progress::Gone;
        }
    }

    // One thread waits on every connection that has no whole request yet.
    void waitingRoom() {
        std::list<Entry> entries;
        std::vector<pollfd> fds;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) break;
                for (auto& e : m_incoming)
                    entries.push_back(std::move(e));
                m_incoming.clear();
                // Past the cap the longest waiting goes: whoever holds connections open
                // without sending cannot keep newcomers out.
                while (entries.size() > m_limits.maxWaiting) {
                    refused("the cap on waiting connections (" + std::to_string(m_limits.maxWaiting) +
                            ") closes the longest waiting");
                    --m_waiting;
                    drop(entries.front());
                    entries.pop_front();
                }
            }
            // Entries handed back with a whole next request are ready at once.
            fds.assign(1, pollfd{m_wake, POLLIN, 0});
            TimePoint next = SteadyClock::now() + std::chrono::seconds(60);
            for (auto& e : entries) {
                fds.push_back(pollfd{e.fd, static_cast<short>(e.wantWrite ? POLLOUT : POLLIN), 0});
                next = std::min(next, e.deadline);
            }
            const bool anyReady = std::any_of(entries.begin(), entries.end(), [](const Entry& e) {
                return !e.draining && hasTakenIn(e.buffer, e.ssl);
            });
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
                if ((!e.draining && hasTakenIn(e.buffer, e.ssl)) || (i < fds.size() && fds[i].revents))
                    p = progress(e);
                if (p == Progress::Waiting && now >= e.deadline) p = Progress::Gone;
                if (p == Progress::Waiting) {
                    ++it;
                    continue;
                }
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
        }
        std::lock_guard lock(m_mutex);
        for (auto& e : entries) {
            --m_waiting;
            drop(e);
        }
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
            SocketStream stream(e.fd, e.ssl, std::move(e.buffer), SteadyClock::now() + m_limits.bodyTimeout,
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
