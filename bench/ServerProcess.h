#pragma once

// A server the benchmark talks to (the stand-in, a bare TCP echo) in a child process of its
// own, so that the CPU time of the benchmark's process is the client's alone. The child is
// forked before the parent has any thread; it serves until the parent closes the pipe to it
// (or ends).

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

class ServerProcess {
public:
    // serve() runs in the child: it starts serving, returns one line for the parent (the
    // ports, the client's configuration), and keeps serving until the stop() it returns
    // alongside is called, once the parent has gone. An empty line tells of a failure.
    struct Started {
        std::string line;
        std::function<void()> stop;
    };
    using Serve = std::function<Started()>;

    explicit ServerProcess(const Serve& serve) {
        int up[2], down[2];
        if (::pipe(up) != 0) return;
        if (::pipe(down) != 0) {
            ::close(up[0]);
            ::close(up[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            // The other servers' control pipes: held open here, they would never see the
            // parent go.
            for (const int fd : controls())
                ::close(fd);
            controls().clear();
            Started started = serve();
            const std::string line = started.line + "\n";
            writeAll(up[1], line);
            ::close(up[1]);
            // Until the parent closes its end (or ends).
            char byte;
            while (::read(down[0], &byte, 1) < 0 && errno == EINTR) {
            }
            if (started.stop) started.stop();
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_control = down[1];
        controls().push_back(m_control);
        if (m_pid < 0) {
            ::close(up[0]);
            return;
        }
        m_line = readLine(up[0]);
        ::close(up[0]);
    }

    ~ServerProcess() {
        if (m_control >= 0) {
            std::erase(controls(), m_control);
            ::close(m_control);
        }
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The child's line; nothing when it did not start.
    std::optional<std::string> line() const {
        if (m_line.empty()) return std::nullopt;
        return m_line;
    }
    pid_t pid() const { return m_pid; }

private:
    // The parent's ends of every control pipe.
    static std::vector<int>& controls() {
        static std::vector<int> fds;
        return fds;
    }

    static void writeAll(int fd, const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Up to the first line break, waiting at most a minute in all.
    static std::string readLine(int fd) {
        std::string text;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0) return {};
            char chunk[4096];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return {};
            text.append(chunk, static_cast<std::size_t>(n));
            if (const auto nl = text.find('\n'); nl != std::string::npos) return text.substr(0, nl);
        }
    }

    pid_t m_pid = -1;
    int m_control = -1;
    std::string m_line;
};

} // namespace bench
