#pragma once

#include "platform/core/Result.h"
#include "platform/media/PcmAudio.h"

#include <optional>
#include <string>
#include <string_view>

namespace media {

// AMR narrow band in the single-channel file format of RFC 4867 ("#!AMR\n", then one frame
// per 20 ms), over opencore-amr: 8000 Hz mono 16-bit PCM in, 12.2 kbit/s without
// discontinuous transmission out, and back.
class AmrConverter {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kFrameSamples = 160;
    static constexpr int kFrameBytes122 = 32; // table of contents byte and 31 bytes of speech

    // WAV file to AMR file: 0 when at least one frame was written, 1 otherwise (a WAV that
    // is not 8000 Hz mono 16-bit writes nothing). The last partial frame is padded with
    // silence.
    static int wavToAmr(const char* wavPath, const char* amrPath);
    // AMR file to WAV file (8000 Hz, 16 bits, mono): 1 when at least one frame was decoded,
    // 0 otherwise. A frame cut short ends the decoding.
    static int amrToWav(const char* amrPath, const char* wavPath);

    // The same on memory.
    static core::Result<std::string> encode(const PcmAudio& audio);
    static core::Result<PcmAudio> decode(const std::string& amr);
    // Seconds of sound in an AMR file's bytes (20 ms a whole frame), without decoding them;
    // nothing when they are not AMR.
    static std::optional<double> durationOf(std::string_view amr);
    // Whether the bytes are the header and at least one frame, every frame whole and nothing
    // after the last: a file cut short or padded is not.
    static bool isWhole(std::string_view amr);
};

} // namespace media
