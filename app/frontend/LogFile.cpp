/*
 * Opens an owner-only, append-only log file and writes whole lines to it; each LogFile owns its
 * descriptor and closes it when destroyed.
 */
#include "frontend/LogFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace school {

core::Result<std::unique_ptr<LogFile>> LogFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return core::makeError("cannot write the log file " + path + ": " + std::strerror(errno));
    // The mode passed to open applies only when open creates the file, so a file that already
    // existed is narrowed here.
    if (::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::close(fd);
        return core::makeError("cannot make the log file " + path + " private: " + std::strerror(err));
    }
    return std::unique_ptr<LogFile>(new LogFile(fd));
}

LogFile::~LogFile() {
    ::close(m_fd);
}

void LogFile::write(std::string_view line) {
    std::string text(line);
    text += '\n';
    const char* data = text.data();
    std::size_t left = text.size();
    // A short write carries on from where it stopped; EINTR retries, and any other error or a
    // zero-byte write drops the rest of the line.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace school
