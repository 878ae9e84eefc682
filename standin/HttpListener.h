#pragma once

#include "platform/core/Result.h"

#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <memory>
#include <string>
#include <string_view>

typedef struct ssl_ctx_st SSL_CTX;

namespace standin {

// What one HTTP listener lets a client take.
struct HttpLimits {
    std::string name;             // for the log
    std::size_t workers = 8;      // requests served at once
    std::size_t maxWaiting = 256; // connections between requests or still sending their head
    std::size_t maxReady = 128;   // whole heads waiting for a worker
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxBodyBytes = 256 * 1024;
    std::size_t maxRequestsPerConnection = 100;
    std::chrono::milliseconds headTimeout{60000};     // from connecting to a whole request head
    std::chrono::milliseconds keepAliveTimeout{5000}; // between two requests on one connection
    // A body is read before a worker takes its request: it has bodyTimeout from its whole
    // head, and from then on must have come at bodyLeastBytesPerSecond at least since its
    // head, and never takes longer than bodyMostTime.
    std::chrono::milliseconds bodyTimeout{30000};
    std::size_t bodyLeastBytesPerSecond = 4096;
    std::chrono::milliseconds bodyMostTime{3600 * 1000};
    // Bodies being received at once from one address, and from all: past either the one
    // sending longest (of the address, or of all) is closed.
    std::size_t maxBodiesPerAddress = 8;
    std::size_t maxBodies = 256;
    std::chrono::milliseconds writeTimeout{10000}; // for each write of the answer
};

// An HTTP (or HTTPS) listener whose connections cannot hold it: a connection gets a worker
// only once its whole request, head and body, has arrived, which one thread waits for on
// every waiting connection at once, so that no slow sender holds a worker others need. Heads
// and bodies have deadlines (a body a least rate too), bodies must state their length
// (chunked or unstated ones are refused with 411, longer ones with 413 before any byte of
// them is read), and the connections waiting and the bodies being received (of one address,
// and of all) are capped; each refusal is logged.
// Routes are registered as on any httplib::Server.
class HttpListener final : public httplib::Server {
public:
    // tls: the context for HTTPS, owned from here on; null for plain HTTP.
    explicit HttpListener(HttpLimits limits, SSL_CTX* tls = nullptr);
    ~HttpListener() override;

    // A server context with the certificate chain and key of these PEM files.
    static core::Result<SSL_CTX*> tlsContext(const std::string& certPath, const std::string& keyPath);

    // Once bound: lets the system keep this many connections waiting to be accepted (the
    // library asks for 5, which drops bursts of connections for a second each).
    void widenBacklog(int backlog = SOMAXCONN);

    // Serves raw bytes as one plain connection would and gives what it would have written
    // back; no socket is involved (the fuzz target's way in).
    std::string answerRaw(std::string_view bytes);

    // From a route's handler: the request gets no answer and its connection ends at once, as
    // when the server went away (the admin's fault). False off a listener's worker.
    static bool dropConnection();

    class FrontDoor;

private:
    bool process_and_close_socket(socket_t sock) override;

    HttpLimits m_limits;
    SSL_CTX* m_tls = nullptr;
    std::shared_ptr<FrontDoor> m_door;
    friend class FrontDoor;
};

} // namespace standin
