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

    // Writes through a temporary file in the same directory, flushed to disk and renamed
    // over the target, so a reader sees either the old file or the new one, whole. On any
    // failure the old file is untouched and the temporary file is gone. The new file gets
    // exactly `mode` (not reduced by the umask).
    static core::Status writeFileAtomically(const std::string& path, const Data& bytes, mode_t mode = 0644);
    static core::Status writeFileAtomically(const std::string& path, std::string_view bytes,
                                            mode_t mode = 0644);
};

} // namespace foundation
