/*
 * Writes each entry deflated into path + ".part" and renames that file to path only after every
 * entry and the archive have closed cleanly. On any failure the temporary file is removed, so no
 * half-written archive is left at path.
 */
#include "standin/ZipArchive.h"

#include <filesystem>
#include <zip.h>

namespace standin {

core::Status writeZip(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string tmp = path + ".part";
    zipFile zf = zipOpen64(tmp.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return core::makeError(tmp + ": cannot create the archive");
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        // Each entry is opened, written and closed in turn; the first failure stops the loop.
        ok = zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, bytes.size() >= 0xffffffffu) == ZIP_OK &&
             zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(zf) == ZIP_OK;
        if (!ok) break;
    }
    // zipClose runs even after a failed entry, so the handle is always released; its result is
    // combined with ok.
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return core::makeError(path + ": cannot write the archive");
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) return core::makeError(path + ": " + ec.message());
    return {};
}

} // namespace standin
