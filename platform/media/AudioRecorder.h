#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Result.h"
#include "platform/media/SoundSource.h"

#include <memory>
#include <string>

namespace media {

// Records linear PCM into a WAV file from the process's input (AudioDevices): the samples
// of as long as the recording ran on the run loop's clock, taken from the source when it
// stops, so that a test's manual clock decides the length. Main thread only.
class AudioRecorder {
public:
    struct Settings {
        double sampleRate = 8000.0;
        bool linearPCM = true;
        int numberOfChannels = 1;
        int bitDepth = 16;
        bool bigEndian = false;
        bool isFloat = false;
    };

    // Only what the chat records is supported: 8000 Hz, mono, 16-bit little-endian integer
    // PCM; other settings are refused.
    static core::Result<std::unique_ptr<AudioRecorder>> create(std::string path, Settings settings);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    bool prepareToRecord();
    void setMeteringEnabled(bool enabled) { m_metering = enabled; }
    bool isMeteringEnabled() const { return m_metering; }
    // Starts (or resumes after nothing: one recording per recorder) taking sound.
    bool record();
    // Ends the recording and writes the file; nothing when not recording.
    void stop();
    bool isRecording() const { return m_recording; }
    // Seconds recorded so far.
    double currentTime() const;
    const std::string& path() const { return m_path; }

    // The longest recording kept; sound past it is dropped.
    static constexpr double kMaxSeconds = 600;

private:
    explicit AudioRecorder(std::string path) : m_path(std::move(path)) {}

    std::string m_path;
    std::unique_ptr<SoundSource> m_source;
    core::TimePoint m_started{};
    bool m_recording = false;
    bool m_metering = false;
};

} // namespace media
