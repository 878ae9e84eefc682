#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace foundation {

// The file operations the app needs, over std::filesystem. Nothing throws: failures come
// back as results whose message names the path and the system's reason.
class FileManager {
public:
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);

    // Creates the directory and any missing parents; an existing directory is fine.
    static core::Status createDirectories(const std::string& path);
    // Removes a file or a whole tree. A path that is already absent is not an error.
    static core::Status remove(const std::string& path);
    // Renames, replacing a file already at the target; falls back to copy and remove when
    // the two paths are on different file systems.
    static core::Status move(const std::string& from, const std::string& to);
    // Names (not paths) of the entries of a directory, sorted.
    static core::Result<std::vector<std::string>> contentsOfDirectory(const std::string& path);

    static core::Result<Data> readFile(const std::string& path);
    static core::Result<std::string> readTextFile(const std::string& path);

    // What an atomic write promises about the disk. Synced: the new file and its name are
    // flushed before the write returns, so a power cut after it keeps the file. Unsynced,
    // for caches of what the service gives again: a crash of the program still leaves the
    // old file or the new one, whole, but after a power cut the file may be the old one,
    // missing or empty, which a reader of a cache takes as not cached.
    enum class Durability { Synced, Unsynced };

    // Writes through a temporary file in the same directory, renamed over the target, so a
    // reader sees either the old file or the new one, whole. On any failure the old file is
    // untouched and the temporary file is gone. The new file gets exactly `mode` (not
    // reduced by the umask).
    static core::Status writeFileAtomically(const std::string& path, const Data& bytes, mode_t mode = 0644,
                                            Durability durability = Durability::Synced);
    static core::Status writeFileAtomically(const std::string& path, std::string_view bytes,
                                            mode_t mode = 0644, Durability durability = Durability::Synced);
};

} // namespace foundation
