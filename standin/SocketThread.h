#pragma once

#include "platform/core/Result.h"
#include "standin/LongConnectionServer.h"

#include <cstdint>
#include <memory>
#include <thread>

namespace core {
class RunLoop;
}

namespace standin {

// Runs the long-connection server on a thread of its own, with its own run loop: the
// server's sockets, timers and directory calls all stay on that thread.
class SocketThread {
public:
    SocketThread() = default;
    ~SocketThread();
    SocketThread(const SocketThread&) = delete;
    SocketThread& operator=(const SocketThread&) = delete;

    // Starts the thread and the server on it; returns once it listens (or failed to).
    core::Status start(std::shared_ptr<Directory> directory, LongConnectionOptions options);
    // Stops the server on its thread and joins the thread.
    void stop();

    std::uint16_t port() const { return m_port; }
    // The admin side of the server; null before start().
    LongConnectionAdmin* admin() { return m_server; }

private:
    std::thread m_thread;
    core::RunLoop* m_loop = nullptr;
    LongConnectionServer* m_server = nullptr;
    std::uint16_t m_port = 0;
};

} // namespace standin
