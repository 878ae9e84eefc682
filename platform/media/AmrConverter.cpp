/*
 * Encodes 8000 Hz mono PCM into the single-channel AMR file format and decodes it back, over the
 * opencore-amr encoder and decoder interfaces. encode and decode work on memory, and wavToAmr and
 * amrToWav wrap them with file reading and writing. eachFrame walks the frames by sizing each one
 * from the frame type in its table of contents byte, so durationOf and isWhole count frames
 * without decoding them.
 */
#include "platform/media/AmrConverter.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

namespace media {

namespace {

// Every file must start with this header; kMagicSize leaves out the string's terminating zero, so
// it is 6 bytes.
constexpr char kMagic[] = "#!AMR\n";
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;

// Speech bytes after the table of contents byte, by frame type (RFC 4867 table; 8 is
// comfort noise, 15 no data).
constexpr int kSpeechBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};

// These let unique_ptr release the library's opaque states on every return path, including the
// early error returns inside the loops.
struct EncoderDeleter {
    void operator()(void* state) const { Encoder_Interface_exit(state); }
};
struct DecoderDeleter {
    void operator()(void* state) const { Decoder_Interface_exit(state); }
};

core::Result<std::string> readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::makeError(std::string("cannot read ") + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Any existing file is truncated; the result is false when the file cannot be opened or the write
// fails.
bool writeAll(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out && out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

core::Result<std::string> AmrConverter::encode(const PcmAudio& audio) {
    if (audio.sampleRate != kSampleRate || audio.channels != 1)
        return core::makeError("AMR needs 8000 Hz mono");
    if (audio.samples.empty()) return core::makeError("no samples");
    std::unique_ptr<void, EncoderDeleter> state(Encoder_Interface_init(0));
    if (!state) return core::makeError("AMR encoder unavailable");
    std::string out(kMagic, kMagicSize);
    short frame[kFrameSamples];
    unsigned char encoded[64];
    // The loop steps one whole frame at a time and pads the last partial frame with zeros: 400
    // samples give three frames, the third holding 80 samples and 80 zeros.
    for (std::size_t at = 0; at < audio.samples.size(); at += kFrameSamples) {
        for (std::size_t i = 0; i < std::size_t(kFrameSamples); ++i)
            frame[i] = at + i < audio.samples.size() ? audio.samples[at + i] : 0;
        // n is the number of bytes the frame took, its table of contents byte included; any value
        // that is not positive aborts the whole encoding.
        const int n = Encoder_Interface_Encode(state.get(), MR122, frame, encoded, 0);
        if (n <= 0) return core::makeError("AMR encoding failed");
        out.append(reinterpret_cast<const char*>(encoded), std::size_t(n));
    }
    return out;
}

namespace {

// Calls frame(offset) for each whole frame after the magic, in order.
template <class F> void eachFrame(std::string_view amr, F&& frame) {
    std::size_t at = kMagicSize;
    while (at < amr.size()) {
        const auto toc = static_cast<unsigned char>(amr[at]);
        // The frame type sits in bits 3 to 6 of the table of contents byte. A type with no speech
        // bytes counts as a one-byte frame, so the walk always moves forward.
        const std::size_t size = 1 + std::size_t(kSpeechBytes[(toc >> 3) & 0x0f]);
        // A frame cut short ends the walk, and no bytes after it are visited.
        if (at + size > amr.size()) break;
        frame(at);
        at += size;
    }
}

} // namespace

core::Result<PcmAudio> AmrConverter::decode(const std::string& amr) {
    if (amr.compare(0, kMagicSize, kMagic) != 0) return core::makeError("not an AMR file");
    std::unique_ptr<void, DecoderDeleter> state(Decoder_Interface_init());
    if (!state) return core::makeError("AMR decoder unavailable");
    PcmAudio audio;
    short frame[kFrameSamples];
    // Each whole frame decodes to kFrameSamples samples, appended in order, so n frames give n ×
    // 160 samples.
    eachFrame(amr, [&](std::size_t at) {
        Decoder_Interface_Decode(state.get(), reinterpret_cast<const unsigned char*>(amr.data() + at), frame,
                                 0);
        audio.samples.insert(audio.samples.end(), frame, frame + kFrameSamples);
    });
    if (audio.samples.empty()) return core::makeError("AMR without frames");
    return audio;
}

std::optional<double> AmrConverter::durationOf(std::string_view amr) {
    if (amr.substr(0, kMagicSize) != std::string_view(kMagic, kMagicSize)) return std::nullopt;
    std::size_t frames = 0;
    eachFrame(amr, [&](std::size_t) { ++frames; });
    // For example, 50 whole frames give 50 × 160 / 8000 = 1.0 second; the header alone gives 0.
    return static_cast<double>(frames * kFrameSamples) / kSampleRate;
}

bool AmrConverter::isWhole(std::string_view amr) {
    if (amr.substr(0, kMagicSize) != std::string_view(kMagic, kMagicSize)) return false;
    std::size_t end = kMagicSize;
    std::size_t frames = 0;
    eachFrame(amr, [&](std::size_t at) {
        ++frames;
        // end tracks the end of the last whole frame, so trailing bytes that make no whole frame
        // leave it short of the size.
        end = at + 1 + std::size_t(kSpeechBytes[(static_cast<unsigned char>(amr[at]) >> 3) & 0x0f]);
    });
    return frames > 0 && end == amr.size();
}

int AmrConverter::wavToAmr(const char* wavPath, const char* amrPath) {
    auto audio = readWav(wavPath);
    if (!audio) return 1;
    auto amr = encode(*audio);
    if (!amr || !writeAll(amrPath, *amr)) return 1;
    return 0;
}

// This returns 1 on success and 0 on any failure, read errors included, the reverse of wavToAmr's
// 0 and 1.
int AmrConverter::amrToWav(const char* amrPath, const char* wavPath) {
    auto bytes = readAll(amrPath);
    if (!bytes) return 0;
    auto audio = decode(*bytes);
    if (!audio || !writeWav(wavPath, *audio)) return 0;
    return 1;
}

} // namespace media
