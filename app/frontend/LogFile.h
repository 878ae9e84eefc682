#pragma once

#include "platform/core/Result.h"

#include <memory>
#include <string>
#include <string_view>

namespace school {

// The program's --log file: lines appended, the file readable by its owner alone (0600),
// since masked or not the log tells who talked to whom and when. A file made earlier with
// wider access is narrowed when it is opened.
class LogFile {
public:
    static core::Result<std::unique_ptr<LogFile>> open(const std::string& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // One line and its line end, written at once.
    void write(std::string_view line);

private:
    explicit LogFile(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace school
