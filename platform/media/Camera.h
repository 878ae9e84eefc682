#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>

namespace media {

// The camera, played by a folder of picture files: each capture gives the next file's bytes
// in name order, from the first again after the last. A machine without such files has no
// camera. The permission to use it is a setting here (there is nobody to ask), granted
// unless set otherwise. Main thread only.
class Camera {
public:
    enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

    // The current one (core::Current): the process's, or the one an environment installed.
    static Camera& shared();

    // "Camera" under the data root unless a folder was set.
    std::string folder() const;
    void setFolder(std::string folder);

    // Whether there is a frame to take.
    bool isAvailable() const;
    AuthorizationStatus authorizationStatus() const { return m_status; }
    void setAuthorizationStatus(AuthorizationStatus status) { m_status = status; }

    // The bytes of the next frame file.
    core::Result<foundation::Data> captureFrame();

private:
    std::string m_folder;
    AuthorizationStatus m_status = AuthorizationStatus::Authorized;
    std::size_t m_next = 0;
};

} // namespace media
