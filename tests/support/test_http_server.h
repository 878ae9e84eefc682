#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace net::test {

// A cpp-httplib server on a free loopback port, on its own thread for the test's life.
class TestHttpServer {
public:
    explicit TestHttpServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server)) {}
    ~TestHttpServer() { stop(); }

    httplib::Server& server() { return *m_server; }

    void start() {
        // One request per connection: a connection the client keeps open would otherwise hold
        // stop() for the whole keep-alive timeout (5 s).
        m_server->set_keep_alive_max_count(1);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] {
            m_server->listen_after_bind();
            m_finished = true;
        });
    }

    void stop() {
        if (!m_thread.joinable()) return;
        // stop() does nothing before the accept loop runs; the socket already listens, so this is short.
        while (!m_finished && !m_server->is_running())
            std::this_thread::yield();
        m_server->stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    std::string url(const std::string& path) const {
        return m_server->is_valid() ? scheme() + "://127.0.0.1:" + std::to_string(m_port) + path : "";
    }

    bool tls = false;

private:
    std::string scheme() const { return tls ? "https" : "http"; }
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    int m_port = 0;
};

// Holds a handler until the test opens it (bounded, so a failing test cannot hang).
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_cv.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_entered = false;
};

} // namespace net::test
