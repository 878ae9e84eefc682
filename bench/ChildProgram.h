#pragma once

// A program a benchmark launches and reads: its standard output in a pipe, its errors
// dropped, and its standard input a pipe the benchmark writes when asked. For measures taken
// in a fresh process (a start, a first load) or in a program of its own (a floor).
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

class ChildProgram {
public:
    explicit ChildProgram(const std::vector<std::string>& args, bool input = false) {
        int out[2];
        int in[2] = {-1, -1};
        if (args.empty() || ::pipe2(out, O_CLOEXEC) != 0) return;
        if (input && ::pipe2(in, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (input) {
            posix_spawn_file_actions_addclose(&actions, in[1]);
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        }
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (input) ::close(in[0]);
        if (m_pid > 0) {
            m_out = out[0];
            m_in = in[1];
        } else {
            ::close(out[0]);
            if (input) ::close(in[1]);
        }
    }
    ~ChildProgram() { finish(true); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Reads what it writes until `enough` says so of all read so far, or it ends its output.
    const std::string& readUntil(const std::function<bool(const std::string&)>& enough) {
        char buffer[4096];
        while (m_out >= 0 && !enough(m_text)) {
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n == 0) break;
            if (n > 0) m_text.append(buffer, static_cast<std::size_t>(n));
        }
        return m_text;
    }

    // Writes a line to its input; false when it has none or it is gone.
    bool writeLine(const std::string& line) {
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (m_in >= 0 && done < text.size()) {
            const ssize_t n = ::write(m_in, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return m_in >= 0;
    }
    // What it wrote since the last call, as read by readUntil.
    std::string take() {
        std::string text;
        text.swap(m_text);
        return text;
    }

    // Waits for it to end (stopped first when asked); whether it ended with status 0.
    bool finish(bool stop) {
        if (m_in >= 0) ::close(m_in);
        m_in = -1;
        if (m_out >= 0) ::close(m_out);
        m_out = -1;
        if (m_pid <= 0) return false;
        if (stop) ::kill(m_pid, SIGTERM);
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = 0;
    int m_out = -1;
    int m_in = -1;
    std::string m_text;
};

} // namespace bench
