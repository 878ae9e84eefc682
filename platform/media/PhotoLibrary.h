#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace media {

// The user's photo album: the JPEG and PNG files of one folder, in name order, and its videos
// (MP4 and QuickTime files). A machine without the folder has no album to open. Saving adds a
// new file ("IMG_0001.jpg" ...) and never replaces one. The permission to read it is a setting
// here (there is nobody to ask): granted unless set otherwise. Main thread only.
class PhotoLibrary {
public:
    enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
    AuthorizationStatus authorizationStatus() const { return m_status; }
    void setAuthorizationStatus(AuthorizationStatus status) { m_status = status; }

    // The current one (core::Current): the process's, or the one an environment installed.
    static PhotoLibrary& shared();

    // "Photos" under the data root unless a folder was set.
    std::string folder() const;
    void setFolder(std::string folder) { m_folder = std::move(folder); }

    bool isAvailable() const;
    // Paths of the pictures, sorted by file name.
    std::vector<std::string> assets() const;
    // Paths of the videos, sorted by file name.
    std::vector<std::string> videos() const;
    core::Result<foundation::Data> read(const std::string& path) const;
    // Writes the bytes as a new picture with that ending ("jpg", "png"); returns its path.
    core::Result<std::string> save(const foundation::Data& bytes, const std::string& extension);

private:
    std::string m_folder;
    AuthorizationStatus m_status = AuthorizationStatus::Authorized;
};

// Paths of the files of a folder whose names end in ".jpg", ".jpeg" or ".png" (any letter
// case), sorted by name; none for a missing folder.
std::vector<std::string> pictureFilesIn(const std::string& folder);

} // namespace media
