/*
 * Extracts zip archives in two passes over one minizip handle. entriesOf walks the directory and
 * checks the stated sizes against the Limits. extract then checks every name and writes each entry
 * into a staging folder through writeEntry, which adds the bytes it produced to a running total.
 * Last, extract swaps the staging folder in for the target.
 */
#include "shell/ZipArchive.h"

#include "platform/foundation/FileManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <minizip/unzip.h>
#include <vector>

namespace school {

namespace {

using foundation::FileManager;

struct UnzipCloser {
    void operator()(void* file) const { unzClose(file); }
};
using UnzipFile = std::unique_ptr<void, UnzipCloser>;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

core::Error archiveError(const std::string& archive, const std::string& why) {
    return core::makeError(archive + ": " + why);
}

struct Entry {
    std::string name;
    std::uint64_t size = 0; // as the archive states it
};

// The entries of the archive, in order; an error when the archive cannot be read or states
// more than the limits allow.
core::Result<std::vector<Entry>> entriesOf(unzFile zip, const std::string& archive,
                                           const ZipArchive::Limits& limits) {
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        // Checked before the next entry is read, so with the default 256 the 257th entry refuses
        // the archive.
        if (entries.size() == limits.entries)
            return archiveError(archive, "more than " + std::to_string(limits.entries) + " entries");
        // The first call only learns the name's length; the second reads the name into a string of
        // exactly that length.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return archiveError(archive, "unreadable entry");
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return archiveError(archive, "unreadable entry");
        if (info.uncompressed_size > limits.entryBytes)
            return archiveError(archive, "entry \"" + name + "\" is too large");
        // With the defaults, four 8 MiB entries reach exactly 32 MiB and pass; a fifth makes 40
        // MiB and refuses the archive.
        total += info.uncompressed_size;
        if (total > limits.totalBytes) return archiveError(archive, "too large once unpacked");
        entries.push_back({std::move(name), info.uncompressed_size});
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) return archiveError(archive, "damaged directory");
    return entries;
}

// Writes the current entry to path, at most `allowed` bytes of it (the entry's own limit and
// what is left of the archive's): an entry that inflates past what it stated is refused.
core::Status writeEntry(unzFile zip, const std::string& path, const std::string& archive,
                        std::uint64_t allowed, std::uint64_t& written) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return archiveError(archive, "cannot open an entry");
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    bool ok = out != nullptr;
    bool tooLarge = false;
    std::uint64_t count = 0;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) ok = false;
        if (n <= 0) break;
        // Counted before writing, so a chunk that pushes the count past allowed is never written
        // to disk.
        count += static_cast<std::uint64_t>(n);
        if (count > allowed) {
            tooLarge = true;
            ok = false;
            break;
        }
        ok = std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) ==
             static_cast<std::size_t>(n);
    }
    // release() hands the handle to fclose so the closer does not close it a second time, and a
    // failing close counts as a failed write.
    if (out && std::fclose(out.release()) != 0) ok = false;
    // Closing checks the entry's CRC-32 once it has been read to its end.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    written += count;
    if (tooLarge) return archiveError(archive, "an entry inflates past its size");
    if (!ok) return archiveError(archive, "cannot extract to " + path);
    return {};
}

} // namespace

bool ZipArchive::isSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    std::size_t start = 0;
    // Splits on either separator: "a/../b" gives "a", ".." and "b", and the ".." refuses it, while
    // "a/" ends in an empty part that passes.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string_view::npos;
}

core::Status ZipArchive::extract(const std::string& archivePath, const std::string& directory) {
    return extract(archivePath, directory, Limits{});
}

core::Status ZipArchive::extract(const std::string& archivePath, const std::string& directory,
                                 const Limits& limits) {
    UnzipFile zip(unzOpen64(archivePath.c_str()));
    if (!zip) return archiveError(archivePath, "not a zip archive");
    auto entries = entriesOf(zip.get(), archivePath, limits);
    if (!entries) return entries.error();
    // Every name is checked before anything touches the disk, so one bad name leaves the target
    // untouched.
    for (const auto& entry : *entries)
        if (!isSafeEntryName(entry.name))
            return archiveError(archivePath, "entry \"" + entry.name + "\" leaves its folder");

    const std::string staging = directory + ".partial";
    if (auto s = FileManager::remove(staging); !s) return s;
    if (auto s = FileManager::createDirectories(staging); !s) return s;
    auto fail = [&](core::Status status) {
        (void)FileManager::remove(staging);
        return status;
    };

    std::uint64_t written = 0;
    std::size_t index = 0;
    // Walks the archive again in the order that entriesOf stored, so index pairs each entry with
    // its checked name and size.
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK && index < entries->size();
         rc = unzGoToNextFile(zip.get()), ++index) {
        const std::string& name = (*entries)[index].name;
        const std::string path = staging + "/" + name;
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        const std::string folder = isFolder ? path : std::filesystem::path(path).parent_path().string();
        if (auto s = FileManager::createDirectories(folder); !s) return fail(s);
        if (isFolder) continue;
        // A file entry landing where an earlier entry made a folder, such as "a" after "a/b", is
        // refused.
        if (FileManager::isDirectory(path))
            return fail(archiveError(archivePath, "entry \"" + name + "\" is a folder"));
        // The smallest of the stated size, the per-entry limit and what remains of the total:
        // after 30 MiB written under the default 32 MiB, an entry stating 4 MiB may yield only 2
        // MiB.
        const std::uint64_t allowed =
            std::min({(*entries)[index].size, limits.entryBytes, limits.totalBytes - written});
        if (auto s = writeEntry(zip.get(), path, archivePath, allowed, written); !s) return fail(s);
    }
    // The target is replaced only after every entry has been written, so a failure before this
    // point leaves it as it was.
    if (auto s = FileManager::remove(directory); !s) return fail(s);
    if (auto s = FileManager::move(staging, directory); !s) return fail(s);
    return {};
}

} // namespace school
