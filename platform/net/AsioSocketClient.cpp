/*
 * Runs one TCP connection at a time over asio. connectToHost creates a Link, resolves the host and
 * connects; after that, queued writes and reads are served one at a time each, and every step is
 * reported to the delegate. Completions hold the Link by shared_ptr, while timers and the resolve
 * callback hold it by weak_ptr. close clears owner, so whatever fires afterwards stops. Every
 * failure, time-outs included, goes through fail, which closes and reports the error; disconnect
 * reports none.
 */
#include "platform/net/AsioSocketClient.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <deque>

namespace net {

using asio::ip::tcp;

// One connection or attempt. Handlers hold it (so the socket and the buffers outlive
// the operations); the client lets go of it by clearing owner, after which every late
// completion and timer of it does nothing.
struct AsioSocketClient::Link {
    explicit Link(asio::io_context& io) : socket(io) {}

    struct Write {
        foundation::Data data;
        core::Duration timeout;
        long tag;
    };
    struct Read {
        core::Duration timeout;
        long tag;
    };

    // Set only while this Link is the client's current one, and checked by every handler before it
    // calls back into the client.
    AsioSocketClient* owner = nullptr;
    std::string host;
    int port = 0;
    // False while resolving or connecting, so writes and reads asked for then stay queued until
    // onConnected starts them.
    bool connected = false;
    tcp::socket socket;
    core::TimerHandle connectTimer;
    core::TimerHandle writeTimer;
    core::TimerHandle readTimer;
    std::deque<Write> writes;
    // At most one write and one read are in flight; these flags keep startWrite and startRead from
    // issuing a second.
    bool writing = false;
    std::deque<Read> reads;
    bool reading = false;
    // Each read delivers what one async_read_some returns, up to these 64 KiB, not a fixed length.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64 * 1024);
};

namespace {

core::Error ioError(const asio::error_code& ec) {
    // End of stream, reset and broken pipe all mean the peer went away; any other error keeps
    // asio's message.
    if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe)
        return makeSocketError(SocketError::ClosedByPeer, "Socket closed by remote peer");
    return makeSocketError(SocketError::IoFailed, ec.message());
}

} // namespace

AsioSocketClient::AsioSocketClient(core::RunLoop& loop, Resolver resolver)
    : m_loop(loop), m_resolver(std::move(resolver)) {}

AsioSocketClient::~AsioSocketClient() {
    // close clears owner, so handlers still pending after the client is gone do nothing.
    if (m_link) close(m_link);
}

bool AsioSocketClient::isConnected() const {
    return m_link && m_link->connected;
}

core::Status AsioSocketClient::connectToHost(const std::string& host, int port, core::Duration timeout) {
    // Only one connection or attempt per client. A second connect must follow a disconnect or a
    // failure, since both clear m_link.
    if (m_link)
        return makeSocketError(SocketError::AlreadyConnected,
                               "Attempting to connect while connected or connecting. Disconnect first.");
    if (auto status = checkConnectArguments(host, port); !status) return status;

    auto link = std::make_shared<Link>(m_loop.io());
    link->owner = this;
    link->host = host;
    link->port = port;
    m_link = link;
    // The timer starts before resolving, so the time-out covers resolving and connecting together.
    // A zero or negative time-out means no limit.
    if (timeout > core::Duration::zero())
        link->connectTimer =
            failAfter(link, timeout, SocketError::ConnectTimeout, "Attempt to connect to host timed out");

    // Weak, so a resolver that never answers does not keep the Link alive after a disconnect.
    std::weak_ptr<Link> weak = link;
    ResolveDone done = [weak](core::Result<Endpoints> endpoints) {
        auto l = weak.lock();
        if (l && l->owner) l->owner->onResolved(l, std::move(endpoints));
    };
    if (m_resolver)
        m_resolver(host, port, std::move(done));
    else
        resolveWithAsio(host, port, std::move(done));
    return core::Status::success();
}

void AsioSocketClient::resolveWithAsio(const std::string& host, int port, ResolveDone done) {
    asio::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (!ec) {
        // Posted, so that no delegate call happens inside connectToHost.
        asio::post(m_loop.io(), [done = std::move(done), endpoint = tcp::endpoint(address, port)] {
            done(Endpoints{endpoint});
        });
        return;
    }
    // The resolver is held by its own handler, so it lives until the lookup completes.
    auto resolver = std::make_shared<tcp::resolver>(m_loop.io());
    resolver->async_resolve(host, std::to_string(port),
                            [resolver, done = std::move(done)](const asio::error_code& error,
                                                               const tcp::resolver::results_type& results) {
                                if (error)
                                    return done(makeSocketError(SocketError::ConnectFailed, error.message()));
                                Endpoints endpoints;
                                for (const auto& entry : results)
                                    endpoints.push_back(entry.endpoint());
                                done(std::move(endpoints));
                            });
}

void AsioSocketClient::onResolved(const std::shared_ptr<Link>& link, core::Result<Endpoints> endpoints) {
    if (!endpoints) return fail(link, makeSocketError(SocketError::ConnectFailed, endpoints.error().message));
    if (endpoints->empty())
        return fail(link, makeSocketError(SocketError::ConnectFailed, "No address for host " + link->host));
    asio::async_connect(link->socket, endpoints.value(),
                        [link](const asio::error_code& ec, const tcp::endpoint&) {
                            if (link->owner) link->owner->onConnected(link, ec);
                        });
}

void AsioSocketClient::onConnected(const std::shared_ptr<Link>& link, const asio::error_code& ec) {
    if (ec) {
        const auto code = ec == asio::error::connection_refused ? SocketError::ConnectionRefused
                                                                : SocketError::ConnectFailed;
        return fail(link, makeSocketError(code, ec.message()));
    }
    link->connectTimer.cancel();
    link->connected = true;
    asio::error_code ignored;
    // Turns off Nagle's algorithm so small writes go out at once; a failure to set it is ignored.
    link->socket.set_option(tcp::no_delay(true), ignored);
    if (auto d = delegate()) {
        d->didConnectToHost(*this, link->host, link->port);
        if (!link->owner) return; // disconnected or destroyed by the delegate
    }
    // Writes and reads queued while connecting start now.
    startWrite(link);
    startRead(link);
}

void AsioSocketClient::writeData(foundation::Data data, core::Duration timeout, long tag) {
    if (!m_link) return;
    m_link->writes.push_back({std::move(data), timeout, tag});
    startWrite(m_link);
}

void AsioSocketClient::startWrite(const std::shared_ptr<Link>& link) {
    if (!link->connected || link->writing || link->writes.empty()) return;
    link->writing = true;
    // The handler owns the bytes in flight: a disconnect clears the queue meanwhile.
    auto write = std::make_shared<Link::Write>(std::move(link->writes.front()));
    link->writes.pop_front();
    // Each write has its own time-out, and its timer is cancelled when that write completes.
    if (write->timeout > core::Duration::zero())
        link->writeTimer =
            failAfter(link, write->timeout, SocketError::WriteTimeout, "Write operation timed out");
    asio::async_write(link->socket, asio::buffer(write->data),
                      [link, write](const asio::error_code& ec, std::size_t) {
                          if (link->owner) link->owner->onWritten(link, ec, write->tag);
                      });
}

void AsioSocketClient::onWritten(const std::shared_ptr<Link>& link, const asio::error_code& ec, long tag) {
    link->writeTimer.cancel();
    link->writing = false;
    if (ec) return fail(link, ioError(ec));
    if (auto d = delegate()) {
        d->didWriteData(*this, tag);
        if (!link->owner) return;
    }
    startWrite(link);
}

void AsioSocketClient::readData(core::Duration timeout, long tag) {
    if (!m_link) return;
    m_link->reads.push_back({timeout, tag});
    startRead(m_link);
}

void AsioSocketClient::startRead(const std::shared_ptr<Link>& link) {
    if (!link->connected || link->reading || link->reads.empty()) return;
    link->reading = true;
    // The oldest read request's time-out applies; the request itself is removed only when data
    // arrives.
    const auto timeout = link->reads.front().timeout;
    if (timeout > core::Duration::zero())
        link->readTimer = failAfter(link, timeout, SocketError::ReadTimeout, "Read operation timed out");
    link->socket.async_read_some(asio::buffer(link->buffer),
                                 [link](const asio::error_code& ec, std::size_t size) {
                                     if (link->owner) link->owner->onRead(link, ec, size);
                                 });
}

void AsioSocketClient::onRead(const std::shared_ptr<Link>& link, const asio::error_code& ec,
                              std::size_t size) {
    link->readTimer.cancel();
    link->reading = false;
    if (ec) return fail(link, ioError(ec));
    // This chunk answers the oldest request, whatever its size.
    const long tag = link->reads.front().tag;
    link->reads.pop_front();
    // Copied out because the next read reuses the buffer.
    const foundation::Data bytes(link->buffer.begin(),
                                 link->buffer.begin() + static_cast<std::ptrdiff_t>(size));
    if (auto d = delegate()) {
        d->didReadData(*this, bytes, tag);
        if (!link->owner) return;
    }
    startRead(link);
}

void AsioSocketClient::disconnect() {
    if (!m_link) return;
    close(m_link);
    // nullopt tells the delegate the disconnect was asked for, not caused by an error.
    if (auto d = delegate()) d->didDisconnect(*this, std::nullopt);
}

core::TimerHandle AsioSocketClient::failAfter(const std::shared_ptr<Link>& link, core::Duration timeout,
                                              SocketError code, const char* message) {
    std::weak_ptr<Link> weak = link;
    // A timer that fires after close finds no owner, or no Link at all, and does nothing.
    return m_loop.after(timeout, [weak, code, message] {
        auto l = weak.lock();
        if (l && l->owner) l->owner->fail(l, makeSocketError(code, message));
    });
}

// Takes the shared_ptr by value, so the Link survives m_link.reset() for the rest of this
// function.
void AsioSocketClient::close(std::shared_ptr<Link> link) {
    // Cleared first because closing the socket completes pending operations with
    // operation_aborted, and their handlers must then see no owner.
    link->owner = nullptr;
    if (m_link == link) m_link.reset();
    link->connectTimer.cancel();
    link->writeTimer.cancel();
    link->readTimer.cancel();
    // Unsent writes and unanswered reads are dropped; a write already in flight keeps its bytes in
    // its handler.
    link->writes.clear();
    link->reads.clear();
    asio::error_code ignored;
    link->socket.close(ignored);
}

void AsioSocketClient::fail(std::shared_ptr<Link> link, core::Error error) {
    // Closed before the delegate is told, so a delegate that reconnects from didDisconnect finds
    // m_link empty.
    close(link);
    if (auto d = delegate()) d->didDisconnect(*this, error);
}

} // namespace net
