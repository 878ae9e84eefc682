/*
 * Implements file operations that report failure as core::Status or core::Result values instead of
 * throwing. Queries and tree operations use std::filesystem through its error_code overloads,
 * while reading and atomic writing use POSIX calls for descriptors, fsync and mkstemp. Every error
 * passes through failure, which builds the message from an action, the path and the system's text,
 * and keeps the numeric code. An atomic write goes to a hidden temporary file beside the target
 * and is then renamed over it, with the file and directory synced when Synced is asked for.
 */
#include "platform/foundation/FileManager.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

// For an ENOENT error on /tmp/a with what "cannot read", the message is "cannot read /tmp/a: "
// followed by the system's text, and the code is ENOENT's value.
core::Error failure(std::string_view what, const std::string& path, const std::error_code& ec) {
    return core::makeError(std::string(what) + " " + path + ": " + ec.message(), ec.value());
}

// Wraps a raw errno value in the generic category so it gets the same message form.
core::Error failure(std::string_view what, const std::string& path, int err) {
    return failure(what, path, std::error_code(err, std::generic_category()));
}

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked: of 10 bytes, a return of 4 moves the pointer on
        // by 4 and leaves 6 for the next call.
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is left as write set it, for the caller to report.
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename durable. Failure here is not reported: the data is already in place.
void syncDirectory(const fs::path& dir) {
    // A target with no directory part has an empty parent, which means the current directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Reads a whole file into a byte container (Data or std::string).
template <class Bytes> core::Status readWhole(const std::string& path, Bytes& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure("cannot read", path, errno);
    struct stat st {};
    // Opening a directory read-only succeeds, so it is refused here with EISDIR; if fstat fails,
    // st stays zeroed and reading goes on without a size.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failure("cannot read", path, EISDIR);
    }
    // The size is only a capacity hint; reading runs until read returns 0, so a file whose size
    // differs from what fstat said is still read in full.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return failure("cannot read", path, err);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return {};
}

} // namespace

bool FileManager::exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false on an error instead of throwing, so a path that cannot
    // be checked counts as absent.
    return fs::exists(path, ec);
}

bool FileManager::isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

core::Status FileManager::createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return failure("cannot create directory", path, ec);
    // create_directories reports no error when the path already exists, so this catches a path
    // that exists as something other than a directory.
    if (!fs::is_directory(path, ec)) return failure("cannot create directory", path, ENOTDIR);
    return {};
}

core::Status FileManager::remove(const std::string& path) {
    std::error_code ec;
    // remove_all on an absent path removes nothing and sets no error.
    fs::remove_all(path, ec);
    if (ec) return failure("cannot remove", path, ec);
    return {};
}

core::Status FileManager::move(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return {};
    // Only a cross-device rename falls back to copying; any other rename error is returned.
    if (ec != std::errc::cross_device_link) return failure("cannot move " + from + " to", to, ec);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::error_code ignored;
        // After a failed copy a partly written target file is removed; when the source is a
        // directory, whatever was copied stays.
        if (!fs::is_directory(from, ignored)) fs::remove(to, ignored);
        return failure("cannot copy " + from + " to", to, ec);
    }
    fs::remove_all(from, ec);
    // The copy is complete at this point, so the message says the move happened but the source
    // remains.
    if (ec) return failure("moved, but cannot remove", from, ec);
    return {};
}

core::Result<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return failure("cannot list", path, ec);
    std::vector<std::string> names;
    // increment with an error_code reports a failure through ec instead of throwing; ec is checked
    // once the loop ends.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) return failure("cannot list", path, ec);
    // Sorting makes the result independent of the file system's listing order.
    std::sort(names.begin(), names.end());
    return names;
}

core::Result<Data> FileManager::readFile(const std::string& path) {
    Data out;
    TRY(readWhole(path, out));
    return out;
}

core::Result<std::string> FileManager::readTextFile(const std::string& path) {
    std::string out;
    TRY(readWhole(path, out));
    return out;
}

core::Status FileManager::writeFileAtomically(const std::string& path, const Data& bytes, mode_t mode,
                                              Durability durability) {
    // Views the bytes as characters without copying, so both overloads share one implementation.
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode, durability);
}

core::Status FileManager::writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                                              Durability durability) {
    const bool synced = durability == Durability::Synced;
    const fs::path target(path);
    // A path such as "dir/" names no file and is refused.
    if (target.filename().empty()) return failure("cannot write", path, EISDIR);
    const fs::path dir = target.parent_path();
    // Same directory as the target, so the rename never crosses file systems.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    // For "/a/b.json" the template is "/a/.b.json.XXXXXX", whose six X characters mkstemp replaces
    // when it creates a new file.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure("cannot write", path, errno);

    // errno is read as the argument, before the lambda's close and unlink can change it.
    auto fail = [&](int err) -> core::Status {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure("cannot write", path, err);
    };
    // mkstemp creates the file with owner-only permissions; fchmod sets the mode exactly, and the
    // umask does not apply to it.
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (!writeAll(fd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return fail(errno);
    if (synced && ::fsync(fd) != 0) return fail(errno);
    // The descriptor is released even when close fails, so this path unlinks without going through
    // fail, which would close it again.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure("cannot write", path, err);
    }
    // rename replaces the target in one step, so a reader sees either the old file or the new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure("cannot write", path, err);
    }
    // Syncing the directory makes the new name itself survive a power cut.
    if (synced) syncDirectory(dir);
    return {};
}

} // namespace foundation
