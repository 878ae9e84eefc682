#include "common/longconn/SocketShared.h"

#include "platform/net/AsioSocketClient.h"

#include <mutex>

namespace school {

namespace {
struct Shared {
    std::mutex mutex;
    SocketShared::Factory factory;
    std::shared_ptr<net::SocketClient> socket;
    std::shared_ptr<net::SocketClientDelegate> delegate;
};

Shared& shared() {
    static Shared s;
    return s;
}
} // namespace

std::shared_ptr<net::SocketClient> SocketShared::sharedSocket() {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.socket) {
        auto& loop = core::RunLoop::current();
        s.socket = s.factory ? s.factory(loop) : std::make_shared<net::AsioSocketClient>(loop);
        if (s.delegate) s.socket->setDelegate(s.delegate);
    }
    return s.socket;
}

void SocketShared::setDelegate(std::shared_ptr<net::SocketClientDelegate> delegate) {
    auto socket = sharedSocket();
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.delegate = std::move(delegate);
    socket->setDelegate(s.delegate);
}

std::shared_ptr<net::SocketClientDelegate> SocketShared::delegate() {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    return s.delegate;
}

void SocketShared::setFactoryForTesting(Factory factory) {
    resetForTesting();
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.factory = std::move(factory);
}

void SocketShared::resetForTesting() {
    std::shared_ptr<net::SocketClient> socket;
    std::shared_ptr<net::SocketClientDelegate> delegate;
    {
        auto& s = shared();
        std::lock_guard lock(s.mutex);
        socket = std::move(s.socket);
        delegate = std::move(s.delegate);
        s.socket.reset();
        s.delegate.reset();
        s.factory = nullptr;
    }
    // Closed outside the lock: the client may call back into its delegate on the way out.
    if (socket) socket->setDelegate({});
}

}  // namespace school
