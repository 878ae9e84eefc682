#include "platform/media/Camera.h"

#include "platform/core/Current.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/media/PhotoLibrary.h"

namespace media {

using foundation::FileManager;

Camera& Camera::shared() {
    return core::Current<Camera>::get();
}

std::string Camera::folder() const {
    return m_folder.empty() ? foundation::Paths::dataRoot() + "/Camera" : m_folder;
}

void Camera::setFolder(std::string folder) {
    m_folder = std::move(folder);
    m_next = 0;
}

bool Camera::isAvailable() const {
    return !pictureFilesIn(folder()).empty();
}

core::Result<foundation::Data> Camera::captureFrame() {
    const auto frames = pictureFilesIn(folder());
    if (frames.empty()) return core::makeError("the camera has no frames in " + folder());
    const std::string& path = frames[m_next % frames.size()];
    m_next = (m_next + 1) % frames.size();
    return FileManager::readFile(path);
}

} // namespace media
