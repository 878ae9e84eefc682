#pragma once

#include "platform/media/PcmAudio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

// Where a recording's sound comes from, at 8000 Hz mono: the machine's default input, a WAV
// file or a generated tone. The recorder starts it when a recording starts and takes, when
// the recording stops, as many samples as the recording lasted; a source with less to give
// fills the rest with silence.
class SoundSource {
public:
    static constexpr int kSampleRate = 8000;

    virtual ~SoundSource() = default;
    virtual void start() {}
    virtual std::vector<std::int16_t> take(std::size_t count) = 0;
};

// A sine tone (tests and demonstrations).
class ToneSource : public SoundSource {
public:
    explicit ToneSource(double frequency = 440.0, double amplitude = 0.5)
        : m_frequency(frequency), m_amplitude(amplitude) {}
    std::vector<std::int16_t> take(std::size_t count) override;

private:
    double m_frequency;
    double m_amplitude;
    std::size_t m_position = 0;
};

// The samples of a WAV file of 8000 Hz mono, then silence. A file of another format gives
// only silence.
class WavFileSource : public SoundSource {
public:
    explicit WavFileSource(const std::string& path);
    std::vector<std::int16_t> take(std::size_t count) override;

private:
    std::vector<std::int16_t> m_samples;
    std::size_t m_position = 0;
};

// Silence, where the machine has no input.
class SilenceSource : public SoundSource {
public:
    std::vector<std::int16_t> take(std::size_t count) override { return std::vector<std::int16_t>(count, 0); }
};

} // namespace media
