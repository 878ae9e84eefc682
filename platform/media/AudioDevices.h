#pragma once

#include "platform/media/PcmAudio.h"
#include "platform/media/SoundSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

// The machine's sound output, as the program installs it (app/frontend over SDL2's audio).
// play() starts the sound at once and answers an id for stop(); the output plays it to its
// end on its own thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::uint64_t play(const PcmAudio& audio) = 0;
    virtual void stop(std::uint64_t id) = 0;
};

// The sound devices of the process (core::Current: one per environment), the audio
// session's state and the proximity sensor's switch. Without an output every playback is
// recorded in `played` instead, and the log says so once; without an input a recording is
// silence, said once too. Main thread only.
struct AudioDevices {
    // Makes the source of a new recording; none: the machine has no input.
    std::function<std::unique_ptr<SoundSource>()> input;
    std::shared_ptr<AudioOutput> output;

    struct Played {
        std::string path; // the file played; empty for a generated sound
        double seconds = 0;
        bool operator==(const Played&) const = default;
    };
    // Playbacks that no output heard, oldest first (at most a few hundred).
    std::vector<Played> played;

    // The audio session: its category ("PlayAndRecord", "Playback"), whether it is active,
    // and whether the output is sent to the loudspeaker.
    std::string category;
    bool active = false;
    bool speakerOverride = false;
    // Turned on while a voice message plays (the ear-piece sensor; nothing senses here).
    bool proximityMonitoringEnabled = false;

    static AudioDevices& current();

    // Plays through the output, or records the request (and says once that nothing is
    // heard). The id is 0 when nothing was sent to an output.
    std::uint64_t play(const PcmAudio& audio, const std::string& path);
    void stop(std::uint64_t id);
    // A new source for a recording: the input, or silence (said once).
    std::unique_ptr<SoundSource> openInput();
    // Logs once per environment that nothing is heard here.
    void sayNoOutput();

private:
    bool m_saidNoOutput = false;
    bool m_saidNoInput = false;
};

// The shared audio session, as the screens set it up before recording and playing.
class AudioSession {
public:
    static constexpr const char* kCategoryPlayAndRecord = "PlayAndRecord";
    static constexpr const char* kCategoryPlayback = "Playback";

    static AudioSession sharedInstance() { return {}; }
    void setCategory(const std::string& category) { AudioDevices::current().category = category; }
    std::string category() const { return AudioDevices::current().category; }
    void setActive(bool active) { AudioDevices::current().active = active; }
    // Sends the output to the loudspeaker rather than the ear piece.
    void overrideOutputAudioPortSpeaker(bool speaker) { AudioDevices::current().speakerOverride = speaker; }
};

} // namespace media
