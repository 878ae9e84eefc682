#pragma once

#include "platform/core/Result.h"

#include <string>
#include <string_view>

namespace school {

// Unpacks the zip archives that guide pages come in.
class ZipArchive {
public:
    ZipArchive() = delete;

    // Extracts every entry of the archive into directory (made when missing, existing files
    // overwritten, no password). The archive is checked whole before anything is written: an
    // entry whose name would leave the directory refuses the archive. Entries go to a folder
    // beside the directory first, which takes its place only when all of them came out
    // whole, so that a failure leaves no half-filled page behind.
    static core::Status extract(const std::string& archivePath, const std::string& directory);

    // A relative name that stays inside its folder: not empty, not absolute, no ".." part
    // ("\\" counts as a separator too).
    static bool isSafeEntryName(std::string_view name);
};

}  // namespace school
