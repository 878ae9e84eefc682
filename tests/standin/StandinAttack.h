#pragma once

// Raw loopback sockets for the tests that play a hostile or careless client, with bounded
// waits only.

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace standin::test {

// A blocking TCP connection to 127.0.0.1:port; -1 when it cannot be made.
inline int rawConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends what the socket takes without waiting; false once the peer has gone.
inline bool sendSome(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 || errno == EAGAIN;
}

// Reads until the peer closes or the time is up; what arrived, and whether it closed.
struct Received {
    std::string bytes;
    bool closed = false;
};
inline Received readUntilClosed(int fd, std::chrono::milliseconds limit) {
    Received r;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return r;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return r;
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            r.bytes.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EAGAIN) continue;
        r.closed = true;
        return r;
    }
}

// Waits until every socket has been closed by the peer; how many were.
inline std::size_t countClosed(const std::vector<int>& fds, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t closed = 0;
    for (int fd : fds) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (readUntilClosed(fd, std::max(left, std::chrono::milliseconds(1))).closed) ++closed;
    }
    return closed;
}

inline void closeAll(std::vector<int>& fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    fds.clear();
}

// A long-connection frame as the client writes it, enciphered with the pass phrase.
inline std::string socketFrame(const foundation::Value& env, const std::string& passPhrase) {
    const std::string text = foundation::json::write(env, foundation::json::Style::Pretty).value();
    const std::string k = crypto::md5Hex(passPhrase);
    auto sealed =
        crypto::AES128CBCOperation(crypto::Operation::Encrypt, foundation::Data(text.begin(), text.end()),
                                   k.substr(0, 16), k.substr(16));
    const char marker = env["code"].intValue() == 444 ? '\xFF' : '\xF0';
    return marker + foundation::base64::encode(sealed.value()) + '\0';
}

// The first answer frame on a long connection, deciphered; nothing when none came in time.
inline foundation::Value socketAnswer(int fd, const std::string& passPhrase,
                                      std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string buffer;
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (::recv(fd, &c, 1, 0) != 1) return {};
        if (c != '\0') {
            buffer.push_back(c);
            continue;
        }
        const std::string k = crypto::md5Hex(passPhrase);
        auto bytes = foundation::base64::decode(buffer);
        if (!bytes) return {};
        auto plain =
            crypto::AES128CBCOperation(crypto::Operation::Decrypt, *bytes, k.substr(0, 16), k.substr(16));
        if (!plain) return {};
        auto v = foundation::json::parse(std::string(plain->begin(), plain->end()));
        return v ? v.value() : foundation::Value();
    }
    return {};
}

} // namespace standin::test
