#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace media {

// Media types of capture inputs.
inline constexpr const char* kMediaTypeVideo = "vide";
inline constexpr const char* kMediaTypeAudio = "soun";

// One input port of a capture connection: the kind of media it carries.
struct CaptureInputPort {
    std::string mediaType;
};

// A link from capture inputs to an output of a capture session, as far as screens look at it.
class CaptureConnection {
public:
    explicit CaptureConnection(std::vector<CaptureInputPort> inputPorts)
        : m_inputPorts(std::move(inputPorts)) {}
    const std::vector<CaptureInputPort>& inputPorts() const { return m_inputPorts; }

private:
    std::vector<CaptureInputPort> m_inputPorts;
};

} // namespace media
