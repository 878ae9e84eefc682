/*
 * Keeps the album's files in one folder: pictures and videos are the entries of a directory
 * listing whose lower-cased names carry a known ending and that are not directories themselves,
 * and a save takes the first free numbered name. The folder is worked out again on every call, so
 * setFolder applies from the next listing or save on.
 */
#include "platform/media/PhotoLibrary.h"

#include "platform/core/Current.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>

namespace media {

using foundation::FileManager;

namespace {

// The test ignores letter case: "Beach.JPG" is lowered to "beach.jpg", which ends in ".jpg". The
// name must be longer than the ending, so a file called just ".png" does not count.
bool hasEndingIn(const std::string& name, std::initializer_list<const char*> endings) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* ending : endings) {
        const std::string e(ending);
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

bool isPictureFileName(const std::string& name) {
    return hasEndingIn(name, {".jpg", ".jpeg", ".png"});
}

} // namespace

std::vector<std::string> pictureFilesIn(const std::string& dir) {
    std::vector<std::string> paths;
    auto names = FileManager::contentsOfDirectory(dir);
    // A folder that cannot be listed gives an empty list rather than an error.
    if (!names) return paths;
    for (const auto& name : *names)
        if (isPictureFileName(name) && !FileManager::isDirectory(dir + "/" + name))
            paths.push_back(dir + "/" + name);
    return paths;
}

PhotoLibrary& PhotoLibrary::shared() {
    return core::Current<PhotoLibrary>::get();
}

std::string PhotoLibrary::folder() const {
    return m_folder.empty() ? foundation::Paths::dataRoot() + "/Photos" : m_folder;
}

bool PhotoLibrary::isAvailable() const {
    return FileManager::isDirectory(folder());
}

std::vector<std::string> PhotoLibrary::assets() const {
    return pictureFilesIn(folder());
}

std::vector<std::string> PhotoLibrary::videos() const {
    std::vector<std::string> paths;
    const std::string dir = folder();
    auto names = FileManager::contentsOfDirectory(dir);
    if (!names) return paths;
    for (const auto& name : *names)
        if (hasEndingIn(name, {".mp4", ".mov", ".m4v"}) && !FileManager::isDirectory(dir + "/" + name))
            paths.push_back(dir + "/" + name);
    return paths;
}

core::Result<foundation::Data> PhotoLibrary::read(const std::string& path) const {
    return FileManager::readFile(path);
}

core::Result<std::string> PhotoLibrary::save(const foundation::Data& bytes, const std::string& extension) {
    // A bare ending such as "png" is required; with a slash in it the name would become a path
    // into another folder.
    if (extension.empty() || extension.find('/') != std::string::npos ||
        extension.find('.') != std::string::npos)
        return core::makeError("not a picture ending: " + extension);
    const std::string dir = folder();
    TRY(FileManager::createDirectories(dir));
    // Tries IMG_0001, IMG_0002 and so on. %04d pads to four digits but widens past 9999, giving
    // IMG_10000.jpg. Taken names are skipped, so the first free number wins, even a gap left by a
    // deleted file.
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.", n);
        const std::string path = dir + "/" + name + extension;
        if (FileManager::exists(path)) continue;
        TRY(FileManager::writeFileAtomically(path, bytes, 0600));
        return path;
    }
    return core::makeError("the photo album is full: " + dir);
}

} // namespace media
