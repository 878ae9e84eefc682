#include "platform/media/SoundSource.h"

#include <cmath>
#include <numbers>

namespace media {

// The position carries over between calls, so consecutive takes join without a phase jump. At 440
// Hz the step is about 0.35 radians per sample, and amplitude 0.5 peaks at 16384.
std::vector<std::int16_t> ToneSource::take(std::size_t count) {
    std::vector<std::int16_t> out(count);
    const double step = 2.0 * std::numbers::pi * m_frequency / kSampleRate;
    for (auto& sample : out)
        sample = std::int16_t(std::lround(32767.0 * m_amplitude * std::sin(step * double(m_position++))));
    return out;
}

WavFileSource::WavFileSource(const std::string& path) {
    auto audio = readWav(path);
    // Any other rate or channel count, or an unreadable file, leaves no samples, so take gives
    // only zeros.
    if (audio && audio->sampleRate == kSampleRate && audio->channels == 1)
        m_samples = std::move(audio->samples);
}

std::vector<std::int16_t> WavFileSource::take(std::size_t count) {
    std::vector<std::int16_t> out(count, 0);
    for (std::size_t i = 0; i < count && m_position < m_samples.size(); ++i)
        out[i] = m_samples[m_position++];
    return out;
}

} // namespace media
