#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

namespace media {

// The camera, played by what is put in front of it: a picture file, a folder of picture files
// (each frame the next file in name order, from the first again after the last, like a short
// film), or a picture held up by the program. Without any, the "Camera" folder under the data
// root. A machine without such pictures has no camera. The permission to use it and whether it
// has a torch are settings here (there is nobody to ask, and no lamp): the permission is
// granted, and there is no torch, unless set otherwise. Main thread only.
class Camera {
public:
    enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

    // The current one (core::Current): the process's, or the one an environment installed.
    static Camera& shared();

    // What the camera sees: a picture file or a folder; "Camera" under the data root unless set.
    std::string source() const;
    // Also puts the same file in front again: its frame counts as new.
    void setSource(std::string path);
    // Holds a picture in front of the camera until another one or a source is set.
    void showPicture(std::shared_ptr<graphics::Image> picture);

    // Whether there is a frame to take.
    bool isAvailable() const;
    AuthorizationStatus authorizationStatus() const { return m_status; }
    void setAuthorizationStatus(AuthorizationStatus status) { m_status = status; }
    // Asks the user for the permission when nobody has been asked yet: the answer (granted
    // unless set otherwise) becomes the status and goes to the callback. Asked before, the
    // callback hears the status as it is.
    void requestAccess(const std::function<void(bool granted)>& answered);
    void setAnswerToRequest(bool grants) { m_grantsOnRequest = grants; }

    // The bytes of the next frame (a held picture as PNG), for taking a photo.
    core::Result<foundation::Data> captureFrame();

    // What the viewfinder shows now. `number` changes whenever what is in front of the camera
    // changes (another file of a folder, a new source, a new picture), so that a reader does
    // not read the same still picture twice; `image` is null when there is nothing to see.
    struct Frame {
        std::shared_ptr<graphics::Image> image;
        std::uint64_t number = 0;
    };
    Frame nextFrame();

    // The torch of the default capture device.
    bool hasTorch() const { return m_hasTorch; }
    void setHasTorch(bool has);
    bool isTorchOn() const { return m_torchOn; }
    // Fails, and changes nothing, on a camera without a torch.
    core::Status setTorchOn(bool on);

private:
    // A file as last read: a frame is read again only when the file changed.
    struct FileStamp {
        std::int64_t time = 0; // ticks of the file clock
        std::uintmax_t size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Decoded {
        FileStamp stamp;
        std::shared_ptr<graphics::Image> image;
    };
    // The picture files the source stands for, in the order frames take them.
    std::vector<std::string> framePaths() const;
    std::shared_ptr<graphics::Image> decoded(const std::string& path, FileStamp stamp);

    std::string m_source;
    std::shared_ptr<graphics::Image> m_held;
    AuthorizationStatus m_status = AuthorizationStatus::Authorized;
    bool m_grantsOnRequest = true;
    std::size_t m_next = 0;
    bool m_hasTorch = false;
    bool m_torchOn = false;

    // What the last frame showed, and its number.
    std::string m_lastPath;
    FileStamp m_lastStamp;
    std::uint64_t m_frameNumber = 0;
    bool m_changed = true;
    // Decoded pictures of the source's files; a folder of a few pictures is a short film.
    std::map<std::string, Decoded> m_decoded;
};

} // namespace media
