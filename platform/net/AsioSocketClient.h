#pragma once

#include "platform/core/RunLoop.h"
#include "platform/net/SocketClient.h"

#include <asio/ip/tcp.hpp>
#include <functional>
#include <memory>
#include <vector>

namespace net {

// The socket client over asio TCP on the run loop's io_context, so every completion and
// delegate call runs on the loop. Time-outs are timers of the loop, measured on its clock.
class AsioSocketClient final : public SocketClient {
public:
    using Endpoints = std::vector<asio::ip::tcp::endpoint>;
    using ResolveDone = std::function<void(core::Result<Endpoints>)>;
    // Turns host and port into addresses and calls done on the loop, later. The default
    // takes numeric addresses as they are and asks asio's resolver for names; tests put in
    // one that holds the answer back to reach the connect time-out deterministically.
    using Resolver = std::function<void(const std::string& host, int port, ResolveDone done)>;

    explicit AsioSocketClient(core::RunLoop& loop, Resolver resolver = {});
    ~AsioSocketClient() override; // closes without telling the delegate

    core::Status connectToHost(const std::string& host, int port, core::Duration timeout) override;
    void disconnect() override;
    void writeData(foundation::Data data, core::Duration timeout, long tag) override;
    void readData(core::Duration timeout, long tag) override;
    bool isConnected() const override;
    bool isDisconnected() const override { return !m_link; }

private:
    struct Link;
    void resolveWithAsio(const std::string& host, int port, ResolveDone done);
    void onResolved(const std::shared_ptr<Link>& link, core::Result<Endpoints> endpoints);
    void onConnected(const std::shared_ptr<Link>& link, const asio::error_code& ec);
    void startWrite(const std::shared_ptr<Link>& link);
    void onWritten(const std::shared_ptr<Link>& link, const asio::error_code& ec, long tag);
    void startRead(const std::shared_ptr<Link>& link);
    void onRead(const std::shared_ptr<Link>& link, const asio::error_code& ec, std::size_t size);
    void close(std::shared_ptr<Link> link);
    void fail(std::shared_ptr<Link> link, core::Error error);
    core::TimerHandle failAfter(const std::shared_ptr<Link>& link, core::Duration timeout, SocketError code,
                                const char* message);

    core::RunLoop& m_loop;
    Resolver m_resolver;
    std::shared_ptr<Link> m_link; // the current connection or attempt; null when disconnected
};

} // namespace net
