/*
 * Stands in for a camera with pictures on disk or one held in memory. nextFrame() and
 * captureFrame() walk the source's files with one shared cursor, m_next, so taking a photo also
 * advances the viewfinder. nextFrame() raises the frame number only when what is shown differs and
 * keeps a small cache of decoded files keyed by path and stamp. setSource() and showPicture() set
 * m_changed so the next frame counts as new.
 */
#include "platform/media/Camera.h"

#include "platform/core/Current.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"

#include <filesystem>
#include <system_error>

namespace media {

using foundation::FileManager;

namespace {
// Pictures of a folder kept decoded; a longer film is decoded again as it runs.
constexpr std::size_t kDecodedKept = 8;
} // namespace

Camera& Camera::shared() {
    return core::Current<Camera>::get();
}

std::string Camera::source() const {
    return m_source.empty() ? foundation::Paths::dataRoot() + "/Camera" : m_source;
}

void Camera::setSource(std::string path) {
    m_source = std::move(path);
    m_held.reset();
    m_next = 0;
    m_changed = true;
    m_decoded.clear();
}

void Camera::showPicture(std::shared_ptr<graphics::Image> picture) {
    m_held = std::move(picture);
    m_changed = true;
}

std::vector<std::string> Camera::framePaths() const {
    const std::string path = source();
    if (FileManager::isDirectory(path)) return pictureFilesIn(path);
    // A single existing path is the only frame, whether or not it decodes as a picture.
    if (FileManager::exists(path)) return {path};
    return {};
}

bool Camera::isAvailable() const {
    return m_held || !framePaths().empty();
}

core::Result<foundation::Data> Camera::captureFrame() {
    if (m_held) return m_held->pngData();
    const auto frames = framePaths();
    if (frames.empty()) return core::makeError("the camera has no frames in " + source());
    // The modulo covers a folder that lost files since the last call, so m_next 4 with 3 files
    // takes the second. With 3 files and m_next 2, frames[2] is taken and the cursor wraps to 0.
    const std::string& path = frames[m_next % frames.size()];
    m_next = (m_next + 1) % frames.size();
    return FileManager::readFile(path);
}

std::shared_ptr<graphics::Image> Camera::decoded(const std::string& path, FileStamp stamp) {
    if (auto it = m_decoded.find(path); it != m_decoded.end() && it->second.stamp == stamp)
        return it->second.image;
    // A full cache is emptied whole. A file that fails to decode is stored as null, so it is not
    // decoded again until its stamp changes.
    if (m_decoded.size() >= kDecodedKept) m_decoded.clear();
    auto image = graphics::Image::fromFile(path);
    // A file that is no picture shows nothing, as a lens cap would.
    std::shared_ptr<graphics::Image> kept = image ? std::move(image).value() : nullptr;
    m_decoded[path] = {stamp, kept};
    return kept;
}

Camera::Frame Camera::nextFrame() {
    if (m_held) {
        if (m_changed) ++m_frameNumber;
        m_changed = false;
        m_lastPath.clear();
        return {m_held, m_frameNumber};
    }
    const auto frames = framePaths();
    if (frames.empty()) {
        // Going from a shown file to nothing counts as a change, but repeated empty frames keep
        // their number.
        if (m_changed || !m_lastPath.empty()) ++m_frameNumber;
        m_changed = false;
        m_lastPath.clear();
        return {nullptr, m_frameNumber};
    }
    const std::string path = frames[m_next % frames.size()];
    m_next = (m_next + 1) % frames.size();
    std::error_code error;
    FileStamp stamp;
    const auto written = std::filesystem::last_write_time(path, error);
    // A time or size that cannot be read stays 0 in the stamp.
    if (!error) stamp.time = static_cast<std::int64_t>(written.time_since_epoch().count());
    const auto size = std::filesystem::file_size(path, error);
    if (!error) stamp.size = size;
    // A single unchanged file keeps its number. A folder of two files changes it on every call,
    // and so does rewriting a file.
    if (m_changed || path != m_lastPath || !(stamp == m_lastStamp)) ++m_frameNumber;
    m_changed = false;
    m_lastPath = path;
    m_lastStamp = stamp;
    return {decoded(path, stamp), m_frameNumber};
}

void Camera::setHasTorch(bool has) {
    m_hasTorch = has;
    // Losing the torch also switches it off, so isTorchOn() never holds without hasTorch().
    if (!has) m_torchOn = false;
}

core::Status Camera::setTorchOn(bool on) {
    if (!m_hasTorch) return core::makeError("this camera has no torch");
    m_torchOn = on;
    return {};
}

void Camera::requestAccess(const std::function<void(bool granted)>& answered) {
    if (m_status == AuthorizationStatus::NotDetermined)
        m_status = m_grantsOnRequest ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    // Only NotDetermined is turned into an answer. Any other status, including the default
    // Authorized, is reported as it stands, and an empty callback is skipped.
    if (answered) answered(m_status == AuthorizationStatus::Authorized);
}

} // namespace media
