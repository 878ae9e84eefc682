/*
 * Reads and writes 16-bit PCM WAV files. readWav() loads the whole file, parseHeader() walks its
 * RIFF chunks to the format and the data, and the samples are decoded little-endian in file order.
 * writeWav() builds a 44-byte header followed by the samples and writes them through a temporary
 * file.
 */
#include "platform/media/PcmAudio.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace media {

namespace {

// The bytes are assembled by hand, so the result does not depend on the host's byte order.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

struct WavHeader {
    int sampleRate = 0;
    int channels = 0;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

// Walks the chunks of a RIFF WAVE file; fmt must say 16-bit PCM, data gives the samples.
core::Result<WavHeader> parseHeader(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return core::makeError("not a WAV file");
    WavHeader header;
    bool haveFormat = false;
    std::size_t at = 12;
    // Each chunk is a four-byte id and a four-byte little-endian size, followed by its body.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = le32(b + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(b + at, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) return core::makeError("short WAV format chunk");
            const std::uint16_t format = le16(b + body);
            // Offsets into the fmt body: format at 0, channels at 2, sample rate at 4, bits per
            // sample at 14.
            const std::uint16_t bits = le16(b + body + 14);
            // 0xFFFE: the extensible form, whose sub-format we take as PCM when the bits fit.
            if ((format != 1 && format != 0xFFFE) || bits != 16)
                return core::makeError("WAV is not 16-bit PCM");
            header.channels = le16(b + body + 2);
            header.sampleRate = int(le32(b + body + 4));
            if (header.channels < 1 || header.sampleRate < 1)
                return core::makeError("WAV format out of range");
            haveFormat = true;
        } else if (std::memcmp(b + at, "data", 4) == 0) {
            if (!haveFormat) return core::makeError("WAV data before its format");
            header.dataOffset = body;
            // A recorder stopped hard may leave the size unwritten: take what is there.
            header.dataSize = std::min<std::size_t>(size, available) & ~std::size_t(1);
            return header;
        }
        // An odd-sized chunk is followed by a pad byte, so size 5 at body 20 gives 26. A next that
        // does not move forward or lies past the end stops the walk with no data found.
        const std::size_t next = body + size + (size & 1);
        if (next <= at || next > bytes.size()) break;
        at = next;
    }
    return core::makeError("WAV without data");
}

core::Result<std::string> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::makeError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

core::Result<PcmAudio> readWav(const std::string& path) {
    auto bytes = readAll(path);
    if (!bytes) return bytes.error();
    auto header = parseHeader(*bytes);
    if (!header) return header.error();
    PcmAudio audio;
    audio.sampleRate = header->sampleRate;
    audio.channels = header->channels;
    // Two bytes a sample, counting every channel's samples in the order the file holds them.
    audio.samples.resize(header->dataSize / 2);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data()) + header->dataOffset;
    for (std::size_t i = 0; i < audio.samples.size(); ++i)
        audio.samples[i] = std::int16_t(le16(b + 2 * i));
    return audio;
}

core::Status writeWav(const std::string& path, const PcmAudio& audio) {
    const std::uint32_t dataSize = std::uint32_t(audio.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataSize);
    out += "RIFF";
    // The RIFF size counts everything after its own eight bytes: the 36 remaining header bytes
    // plus the data.
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, std::uint16_t(audio.channels));
    put32(out, std::uint32_t(audio.sampleRate));
    // Byte rate and block align: 8000 Hz mono gives 16000 bytes a second and 2 bytes a frame.
    put32(out, std::uint32_t(audio.sampleRate * audio.channels * 2));
    put16(out, std::uint16_t(audio.channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataSize);
    for (std::int16_t s : audio.samples)
        put16(out, std::uint16_t(s));

    // Written to a temporary beside the target and then renamed onto it; if the rename fails, the
    // temporary is removed.
    const std::string temporary = path + ".part";
    {
        // The stream lives in its own scope, so it is closed and its bytes flushed before the
        // rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(out.data(), std::streamsize(out.size())))
            return core::makeError("cannot write " + temporary);
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return core::makeError("cannot write " + path);
    }
    return {};
}

double durationOfFile(const std::string& path) {
    // Voice files are small (a minute is under a megabyte): reading them whole is simplest.
    auto audio = readWav(path);
    // A missing file, or one that is not 16-bit PCM WAV, counts as 0 seconds.
    return audio ? audio->seconds() : 0.0;
}

} // namespace media
