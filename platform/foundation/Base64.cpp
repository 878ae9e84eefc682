#include "platform/foundation/Base64.h"

#include <array>
#include <bit>
#include <cstring>

namespace foundation::base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The sextet of each alphabet byte; kOther for padding, white space and everything else.
constexpr std::uint8_t kOther = 0xFF;
constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = kOther;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

// The short ways below store whole words: they are written for a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// The two characters of each 12 bits, as a little-endian pair.
constexpr std::array<std::uint16_t, 4096> makePairs() {
    std::array<std::uint16_t, 4096> t{};
    for (int i = 0; i < 4096; ++i)
        t[std::size_t(i)] = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabet[i >> 6]) |
                                                       (static_cast<unsigned char>(kAlphabet[i & 63]) << 8));
    return t;
}
constexpr auto kPairs = makePairs();

// For the character at each place of a group, its bits where they go in the group's three
// bytes read as a little-endian word; kBad (which sets bit 24) for every other byte.
constexpr std::uint32_t kBad = 0x01FFFFFF;
constexpr std::array<std::array<std::uint32_t, 256>, 4> makeDecodeTables() {
    std::array<std::array<std::uint32_t, 256>, 4> t{};
    for (auto& place : t)
        for (auto& v : place)
            v = kBad;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(kAlphabet[i]);
        t[0][c] = i << 2;
        t[1][c] = (i >> 4) | ((i & 0x0F) << 12);
        t[2][c] = ((i >> 2) << 8) | ((i & 0x03) << 22);
        t[3][c] = i << 16;
    }
    return t;
}
constexpr auto kDecode = makeDecodeTables();

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}
} // namespace

void encodeTo(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        std::memcpy(out, &kPairs[n >> 12], 2);
        std::memcpy(out + 2, &kPairs[n & 0xFFF], 2);
        out += 4;
    }
    if (size - i == 1) {
        const std::uint32_t n = bytes[i] << 16;
        out[0] = kAlphabet[(n >> 18) & 63];
        out[1] = kAlphabet[(n >> 12) & 63];
        out[2] = '=';
        out[3] = '=';
    } else if (size - i == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out[0] = kAlphabet[(n >> 18) & 63];
        out[1] = kAlphabet[(n >> 12) & 63];
        out[2] = kAlphabet[(n >> 6) & 63];
        out[3] = '=';
    }
}

std::string encode(const std::uint8_t* bytes, std::size_t size) {
    std::string out(encodedSize(size), '\0');
    encodeTo(bytes, size, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

std::optional<Data> decode(std::string_view text) {
    // One pass into a buffer sized for the text. Whole groups of four alphabet bytes (all of
    // a frame's text but its last group) go the short way; white space, padding and anything
    // else take the careful one, byte by byte.
    Data out(text.size() / 4 * 3 + 3);
    std::uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    std::uint32_t group = 0;
    int filled = 0; // sextets in the current group
    int pads = 0;
    while (p < end) {
        if (filled == 0 && pads == 0) {
            // Four bytes stored for three: the buffer has room past the last group.
            while (end - p >= 4) {
                const std::uint32_t n =
                    kDecode[0][p[0]] | kDecode[1][p[1]] | kDecode[2][p[2]] | kDecode[3][p[3]];
                if (n >> 24) break;
                std::memcpy(o, &n, 4);
                o += 3;
                p += 4;
            }
            if (p == end) break;
        }
        const unsigned char ch = *p++;
        if (isSpace(ch)) continue;
        if (ch == '=') {
            if (filled < 2) return std::nullopt;
            ++pads;
            group <<= 6;
            if (++filled == 4) {
                *o++ = static_cast<std::uint8_t>(group >> 16);
                if (pads == 1) *o++ = static_cast<std::uint8_t>(group >> 8);
                filled = 0;
                group = 0;
            }
            continue;
        }
        const std::uint8_t v = kTable[ch];
        if (v == kOther || pads > 0) return std::nullopt; // a character after padding
        group = (group << 6) | v;
        if (++filled == 4) {
            o[0] = static_cast<std::uint8_t>(group >> 16);
            o[1] = static_cast<std::uint8_t>(group >> 8);
            o[2] = static_cast<std::uint8_t>(group);
            o += 3;
            filled = 0;
            group = 0;
        }
    }
    if (filled != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

} // namespace foundation::base64
