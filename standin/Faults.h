#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// A fault set by the admin for HTTP requests to one path: the answer is delayed, replaced by
// an answer carrying a chosen result code, or not given at all (the connection ends, as when
// the server is unreachable), for the next `count` requests.
struct HttpFault {
    std::string path;
    int delaySeconds = 0;
    std::optional<int> code;
    int count = 1;
    bool drop = false;
};

// The pending HTTP faults. Thread-safe: the listeners' workers take them.
class Faults {
public:
    void add(HttpFault fault);
    // The first pending fault for the path, counted down.
    std::optional<HttpFault> take(const std::string& path);
    void clear();
    // Waits out a delay; returns early (false) when the stand-in stops.
    bool wait(int seconds);
    void shutdown();

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_shutdown = false;
    std::vector<HttpFault> m_faults;
};

} // namespace standin
