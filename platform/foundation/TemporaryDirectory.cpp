/*
 * Creates a uniquely named directory under the system temporary folder and removes it, with its
 * contents, when its owner goes. Moves hand the path over and leave the source empty, so exactly
 * one object removes each directory.
 */
#include "platform/foundation/TemporaryDirectory.h"

#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace foundation {

TemporaryDirectory::TemporaryDirectory() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp replaces the six X's in place and creates the directory, so on success the string
    // holds the real path; on failure m_path stays empty.
    std::string templ = (base / "school-client-XXXXXX").string();
    if (::mkdtemp(templ.data()))
        m_path = templ;
    else
        core::Log::line("cannot create a temporary directory in " + base.string() + ": " +
                        std::strerror(errno));
}

TemporaryDirectory::~TemporaryDirectory() {
    if (!m_path.empty()) (void)FileManager::remove(m_path);
}

TemporaryDirectory::TemporaryDirectory(TemporaryDirectory&& other) noexcept
    : m_path(std::move(other.m_path)) {
    other.m_path.clear();
}

TemporaryDirectory& TemporaryDirectory::operator=(TemporaryDirectory&& other) noexcept {
    if (this != &other) {
        if (!m_path.empty()) (void)FileManager::remove(m_path);
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

} // namespace foundation
