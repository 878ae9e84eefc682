#pragma once

#include "platform/media/CaptureConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace school {

// Looks up the camera's connections.
class AVCamUtilities {
public:
    // The first connection, in list order, with an input port of the media type; null when
    // none has one.
    static std::shared_ptr<media::CaptureConnection>
    connectionWithMediaType(const std::string& mediaType,
                            const std::vector<std::shared_ptr<media::CaptureConnection>>& connections);
};

} // namespace school
