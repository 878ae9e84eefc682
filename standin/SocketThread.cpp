#include "standin/SocketThread.h"

#include "platform/core/RunLoop.h"

#include <future>

namespace standin {

SocketThread::~SocketThread() {
    stop();
}

core::Status SocketThread::start(std::shared_ptr<Directory> directory, LongConnectionOptions options) {
    struct Started {
        core::Status status;
        core::RunLoop* loop = nullptr;
        LongConnectionServer* server = nullptr;
        std::uint16_t port = 0;
    };
    std::promise<Started> started;
    auto ready = started.get_future();
    m_thread = std::thread([&started, directory = std::move(directory),
                            options = std::move(options)]() mutable {
        // The loop and the server live on this thread's stack for the thread's whole life.
        core::RunLoop loop;
        LongConnectionServer server(loop, std::move(directory), std::move(options));
        core::Status status = server.start();
        const bool ok = status.ok();
        started.set_value(Started{std::move(status), &loop, &server, ok ? server.port() : std::uint16_t(0)});
        if (!ok) return;
        loop.run();
        server.stop();
    });
    Started s = ready.get();
    if (!s.status) {
        m_thread.join();
        return s.status;
    }
    m_loop = s.loop;
    m_server = s.server;
    m_port = s.port;
    return {};
}

void SocketThread::stop() {
    if (!m_thread.joinable()) return;
    if (m_loop) {
        core::RunLoop* loop = m_loop;
        // Posted, not called: the loop lives on the thread's stack and is gone once the
        // thread ends. It also ends a loop that has not begun to run.
        loop->post([loop] { loop->stop(); });
    }
    m_thread.join();
    m_loop = nullptr;
    m_server = nullptr;
}

} // namespace standin
