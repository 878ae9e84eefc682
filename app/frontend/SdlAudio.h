#pragma once

#include <memory>

namespace school {

// The machine's sound devices through SDL2's audio (which reaches the system's sound server):
// while the returned object lives, the environment's AudioDevices plays through the default
// output and records from the default input. Where SDL finds no output nothing is
// installed: playbacks are then recorded, and the log says so once.
class SdlAudio {
public:
    static std::unique_ptr<SdlAudio> install();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

private:
    SdlAudio() = default;
};

} // namespace school
