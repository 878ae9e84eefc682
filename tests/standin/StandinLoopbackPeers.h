#pragma once

// Peers of other loopback addresses (127.0.0.2, 127.0.1.7, ...: every address of 127.0.0.0/8 is
// this machine's), for the tests of bounds and caps that go by the address a request comes
// from, and a sender of bodies at a chosen pace, plain or over TLS. Waits are bounded.

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::test {

// A blocking TCP connection from the loopback address `source` to 127.0.0.1:port; -1 when it
// cannot be made.
inline int connectFrom(const std::string& source, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One connection that sends a request in pieces, as slowly as its test wants: plain, or
// through TLS (the test CA is not checked: the peer only sends). Everything it does waits
// `limit` at most.
class PacedPeer {
public:
    PacedPeer(const std::string& source, int port, bool tls,
              std::chrono::milliseconds limit = std::chrono::seconds(20))
        : m_limit(limit) {
        m_fd = connectFrom(source, port);
        if (m_fd < 0 || !tls) return;
        // The handshake waits no longer than anything else.
        const timeval tv{static_cast<time_t>(m_limit.count() / 1000),
                         static_cast<suseconds_t>(m_limit.count() % 1000 * 1000)};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        m_ctx = SSL_CTX_new(TLS_client_method());
        m_ssl = m_ctx ? SSL_new(m_ctx) : nullptr;
        if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1 || SSL_connect(m_ssl) != 1) {
            ERR_clear_error();
            closeNow();
        }
    }
    ~PacedPeer() { closeNow(); }
    PacedPeer(const PacedPeer&) = delete;
    PacedPeer& operator=(const PacedPeer&) = delete;

    bool open() const { return m_fd >= 0; }

    // Sends the bytes whole; false once the peer has closed (or the time is up).
    bool send(const std::string& bytes) {
        if (m_fd < 0) return false;
        timeval tv{static_cast<time_t>(m_limit.count() / 1000),
                   static_cast<suseconds_t>(m_limit.count() % 1000 * 1000)};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = 0;
            if (m_ssl) {
                n = SSL_write(m_ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
                if (n <= 0) ERR_clear_error();
            } else {
                n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            }
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Whether the server has closed the connection (or answered and closed it) within the wait.
    bool closedWithin(std::chrono::milliseconds wait) {
        if (m_fd < 0) return true;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        char buf[4096];
        for (;;) {
            if (m_ssl && SSL_pending(m_ssl) == 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd p{m_fd, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            } else if (!m_ssl) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd p{m_fd, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            }
            ssize_t n = 0;
            if (m_ssl) {
                n = SSL_read(m_ssl, buf, sizeof buf);
                if (n <= 0) {
                    const int err = SSL_get_error(m_ssl, static_cast<int>(n));
                    ERR_clear_error();
                    if (err == SSL_ERROR_WANT_READ) continue;
                }
            } else {
                n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            }
            if (n <= 0) return true;
            answer.append(buf, static_cast<std::size_t>(n));
        }
    }

    // What the server answered before it closed.
    std::string answer;

private:
    void closeNow() {
        if (m_ssl) SSL_free(m_ssl);
        if (m_ctx) SSL_CTX_free(m_ctx);
        if (m_fd >= 0) ::close(m_fd);
        m_ssl = nullptr;
        m_ctx = nullptr;
        m_fd = -1;
    }

    std::chrono::milliseconds m_limit;
    int m_fd = -1;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
};

// A whole plain HTTP POST from the loopback address `source`: the answer's bytes, read until
// the server closes ("Connection: close"); "" when no connection could be made.
inline std::string postFrom(const std::string& source, int port, const std::string& path,
                            const std::string& body) {
    PacedPeer peer(source, port, false);
    if (!peer.open()) return {};
    peer.send("POST " + path +
              " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
              "Content-Type: application/json\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
    peer.closedWithin(std::chrono::seconds(20));
    return peer.answer;
}

} // namespace standin::test
