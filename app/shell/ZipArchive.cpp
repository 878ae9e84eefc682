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

// The names of the archive's entries, in order; an error when the archive cannot be read.
core::Result<std::vector<std::string>> entryNames(unzFile zip, const std::string& archive) {
    std::vector<std::string> names;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return archiveError(archive, "unreadable entry");
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return archiveError(archive, "unreadable entry");
        names.push_back(std::move(name));
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) return archiveError(archive, "damaged directory");
    return names;
}

// Writes the current entry to path.
core::Status writeEntry(unzFile zip, const std::string& path, const std::string& archive) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return archiveError(archive, "cannot open an entry");
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    bool ok = out != nullptr;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) ==
             static_cast<std::size_t>(n);
    }
    if (out && std::fclose(out.release()) != 0) ok = false;
    // Closing checks the entry's CRC-32 once it has been read to its end.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (!ok) return archiveError(archive, "cannot extract to " + path);
    return {};
}

} // namespace

bool ZipArchive::isSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string_view::npos;
}

core::Status ZipArchive::extract(const std::string& archivePath, const std::string& directory) {
    UnzipFile zip(unzOpen64(archivePath.c_str()));
    if (!zip) return archiveError(archivePath, "not a zip archive");
    auto names = entryNames(zip.get(), archivePath);
    if (!names) return names.error();
    for (const auto& name : *names)
        if (!isSafeEntryName(name))
            return archiveError(archivePath, "entry \"" + name + "\" leaves its folder");

    const std::string staging = directory + ".partial";
    if (auto s = FileManager::remove(staging); !s) return s;
    if (auto s = FileManager::createDirectories(staging); !s) return s;
    auto fail = [&](core::Status status) {
        (void)FileManager::remove(staging);
        return status;
    };

    std::size_t index = 0;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK && index < names->size();
         rc = unzGoToNextFile(zip.get()), ++index) {
        const std::string& name = (*names)[index];
        const std::string path = staging + "/" + name;
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        const std::string folder = isFolder ? path : std::filesystem::path(path).parent_path().string();
        if (auto s = FileManager::createDirectories(folder); !s) return fail(s);
        if (isFolder) continue;
        if (FileManager::isDirectory(path))
            return fail(archiveError(archivePath, "entry \"" + name + "\" is a folder"));
        if (auto s = writeEntry(zip.get(), path, archivePath); !s) return fail(s);
    }
    if (auto s = FileManager::remove(directory); !s) return fail(s);
    if (auto s = FileManager::move(staging, directory); !s) return fail(s);
    return {};
}

}  // namespace school
