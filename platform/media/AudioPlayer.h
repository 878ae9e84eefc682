#pragma once

#include "platform/core/Result.h"
#include "platform/media/PcmAudio.h"

#include <cstdint>
#include <memory>
#include <string>

namespace core {
class Timer;
}

namespace media {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // The sound reached its end (not after stop()).
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
};

// Plays a WAV file through the process's output (AudioDevices), or records the playback
// where there is none. The end comes from a timer of the file's length on the run loop's
// clock, so a test's manual clock decides when it has played. Main thread only.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // Fails for a file that is missing or not a 16-bit PCM WAV.
    static core::Result<std::shared_ptr<AudioPlayer>> create(const std::string& path);
    ~AudioPlayer();

    void setDelegate(const std::shared_ptr<AudioPlayerDelegate>& delegate) { m_delegate = delegate; }
    void setVolume(double volume) { m_volume = volume; }
    double volume() const { return m_volume; }
    bool prepareToPlay() { return true; }
    // Plays from the start.
    bool play();
    // Ends the sound; the delegate is not told.
    void stop();
    bool isPlaying() const { return m_playing; }
    double duration() const { return m_audio.seconds(); }
    const std::string& path() const { return m_path; }

private:
    AudioPlayer(std::string path, PcmAudio audio) : m_path(std::move(path)), m_audio(std::move(audio)) {}
    void finished();

    std::string m_path;
    PcmAudio m_audio;
    double m_volume = 1.0;
    bool m_playing = false;
    std::uint64_t m_outputId = 0;
    std::shared_ptr<core::Timer> m_endTimer;
    std::weak_ptr<AudioPlayerDelegate> m_delegate;
};

} // namespace media
