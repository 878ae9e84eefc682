#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace school {

// Unpacks the zip archives that guide pages come in.
class ZipArchive {
public:
    ZipArchive() = delete;

    // What one archive may hold. A few kilobytes can inflate to gigabytes, so the sizes the
    // archive states are checked before anything is written and the bytes that come out
    // are counted while they are written.
    struct Limits {
        std::size_t entries = 256;
        std::uint64_t entryBytes = 8u << 20;
        std::uint64_t totalBytes = 32u << 20;
    };

    // Extracts every entry of the archive into directory (made when missing, existing files
    // overwritten, no password). The archive is checked whole before anything is written: an
    // entry whose name would leave the directory refuses the archive. Entries go to a folder
    // beside the directory first, which takes its place only when all of them came out
    // whole, so that a failure leaves no half-filled page behind. An archive past the limits
    // is refused whole as well.
    static core::Status extract(const std::string& archivePath, const std::string& directory,
                                const Limits& limits);
    // With the default limits.
    static core::Status extract(const std::string& archivePath, const std::string& directory);

    // A relative name that stays inside its folder: not empty, not absolute, no ".." part
    // ("\\" counts as a separator too).
    static bool isSafeEntryName(std::string_view name);
};

} // namespace school
