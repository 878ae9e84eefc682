/*
 * Resolves the app's data root and the directories under it. The root is either the one set
 * through setDataRoot or Scope, kept in a mutex-guarded global that worker threads read too, or
 * the default computed from the environment on each call. Each directory getter rebuilds its path
 * from the current root and creates the directory before returning it.
 */
#include "platform/foundation/Paths.h"

#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace foundation {

namespace {

// Worker threads (downloads, image decoding) ask for the caches directory too.
std::mutex rootMutex;
std::string configuredRoot;

// Falls back from HOME to the password entry of the real user, and to /tmp when neither gives a
// directory.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// The path is returned even when creation fails, so callers always get a path and the failure
// surfaces at their first write.
std::string ensured(std::string dir) {
    if (auto status = FileManager::createDirectories(dir); !status) core::Log::line(status.error().message);
    return dir;
}

} // namespace

std::string Paths::defaultDataRoot() {
    // Only an absolute XDG_DATA_HOME counts; a relative one would follow the working directory.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : homeDirectory() + "/.local/share";
    return base + "/school-client";
}

std::string Paths::dataRoot() {
    std::lock_guard lock(rootMutex);
    return configuredRoot.empty() ? defaultDataRoot() : configuredRoot;
}

std::string Paths::setDataRoot(std::string root) {
    // Absolute, so that a later change of working directory does not move the data.
    if (!root.empty()) {
        std::error_code ec;
        auto absolute = std::filesystem::absolute(root, ec);
        if (!ec) root = absolute.lexically_normal().string();
    }
    // Trailing slashes are cut but a lone "/" is kept, so "data/" with working directory /home/u
    // becomes "/home/u/data". When making the path absolute fails, the text is kept as given.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::lock_guard lock(rootMutex);
    return std::exchange(configuredRoot, std::move(root));
}

Paths::Scope::Scope(std::string root) {
    if (root.empty()) {
        std::lock_guard lock(rootMutex);
        // An empty root leaves the setting untouched and only records it, so the destructor puts
        // back the same value.
        m_previous = configuredRoot;
    } else {
        m_previous = setDataRoot(std::move(root));
    }
}

Paths::Scope::~Scope() {
    setDataRoot(std::move(m_previous));
}

core::Status Paths::makeDataRootPrivate() {
    const std::string root = dataRoot();
    if (auto status = FileManager::createDirectories(root); !status) return status;
    if (::chmod(root.c_str(), 0700) != 0)
        return core::makeError("cannot make " + root + " private: " + std::strerror(errno));
    return {};
}

std::string Paths::documentsDirectory() {
    return ensured(dataRoot() + "/Documents");
}

std::string Paths::libraryDirectory() {
    return ensured(dataRoot() + "/Library");
}

std::string Paths::preferencesDirectory() {
    return ensured(dataRoot() + "/Library/Preferences");
}

std::string Paths::cachesDirectory() {
    return ensured(dataRoot() + "/Library/Caches");
}

} // namespace foundation
