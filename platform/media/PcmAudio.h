#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// Linear PCM, 16 bits per sample, interleaved: what recordings, WAV files and the sound
// output carry.
struct PcmAudio {
    int sampleRate = 8000;
    int channels = 1;
    std::vector<std::int16_t> samples;

    double seconds() const {
        return sampleRate > 0 && channels > 0 ? double(samples.size()) / channels / sampleRate : 0.0;
    }
};

// A RIFF WAVE file of 16-bit PCM. Other encodings (float, 8 or 24 bits, compressed) are
// refused: nothing here makes or plays them.
core::Result<PcmAudio> readWav(const std::string& path);
// Written whole to a temporary file beside path, then renamed into place.
core::Status writeWav(const std::string& path, const PcmAudio& audio);

// The length in seconds of a WAV file, 0.0 for a file that is missing or not a WAV (what a
// media asset of such a file reports).
double durationOfFile(const std::string& path);

} // namespace media
