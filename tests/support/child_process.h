#pragma once

// A program of this build in a child process of its own, whose standard output a test reads
// with bounded waits, and which it can stop with any signal (kill -9 included).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace test_support {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid > 0) stop(SIGKILL, 5000);
        if (out >= 0) ::close(out);
    }

    bool spawn(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (out >= 0) ::close(out);
        out = fds[0];
        buffer.clear();
        if (rc != 0) {
            std::fprintf(stderr, "spawn %s: %s\n", argv[0], std::strerror(rc));
            pid = -1;
        }
        return rc == 0;
    }
    // The next line of output, or nothing when none came within the time.
    std::optional<std::string> readLine(int timeoutMs) {
        for (;;) {
            if (const auto nl = buffer.find('\n'); nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
            char chunk[512];
            const ssize_t n = ::read(out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Sends the signal and waits (bounded) for the exit; the exit status, or -1 (killed by a
    // signal, or did not end in time and was killed).
    int stop(int signal, int timeoutMs) {
        ::kill(pid, signal);
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            const int ready = ::poll(&p, 1, timeoutMs);
            ::close(pidfd);
            if (ready <= 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                pid = -1;
                return -1;
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;
    int out = -1;
    std::string buffer;
};

// A program built next to this test executable (or in SC_BIN_DIR).
inline std::string programNextToTest(const std::string& name) {
    if (const char* bin = std::getenv("SC_BIN_DIR"); bin && *bin) return std::string(bin) + "/" + name;
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name).string();
}

} // namespace test_support
