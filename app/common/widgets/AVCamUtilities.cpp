/*
 * Scans the connections in list order and returns the first non-null one that has any input port
 * of the requested media type, or null when none has one.
 */
#include "common/widgets/AVCamUtilities.h"

#include <algorithm>

namespace school {

std::shared_ptr<media::CaptureConnection> AVCamUtilities::connectionWithMediaType(
    const std::string& mediaType, const std::vector<std::shared_ptr<media::CaptureConnection>>& connections) {
    for (const auto& connection : connections) {
        // Null entries are skipped rather than dereferenced.
        if (!connection) continue;
        const auto& ports = connection->inputPorts();
        if (std::any_of(ports.begin(), ports.end(),
                        [&](const auto& port) { return port.mediaType == mediaType; }))
            return connection;
    }
    return nullptr;
}

} // namespace school
