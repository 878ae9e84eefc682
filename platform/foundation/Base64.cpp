#include "platform/foundation/Base64.h"

#include <array>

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

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
}
} // namespace

void encodeTo(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out) {
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out[0] = kAlphabet[(n >> 18) & 63];
        out[1] = kAlphabet[(n >> 12) & 63];
        out[2] = kAlphabet[(n >> 6) & 63];
        out[3] = kAlphabet[n & 63];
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
        if (filled == 0 && pads == 0 && end - p >= 4) {
            const std::uint32_t a = kTable[p[0]], b = kTable[p[1]], c = kTable[p[2]], d = kTable[p[3]];
            if ((a | b | c | d) < 64) {
                const std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
                o[0] = static_cast<std::uint8_t>(n >> 16);
                o[1] = static_cast<std::uint8_t>(n >> 8);
                o[2] = static_cast<std::uint8_t>(n);
                o += 3;
                p += 4;
                continue;
            }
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
