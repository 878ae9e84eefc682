#include "platform/foundation/Base64.h"

#include <array>

namespace foundation::base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeTable() {
    std::array<int, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
}
constexpr auto kTable = makeTable();
} // namespace

std::string encode(const std::uint8_t* bytes, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (size - i == 1) {
        const std::uint32_t n = bytes[i] << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<Data> decode(std::string_view text) {
    // One pass: white space is skipped, every other byte must be in the alphabet or be
    // padding, and padding may only close the last group.
    Data out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0; // sextets in the current group
    int pads = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v') continue;
        if (c == '=') {
            if (filled < 2) return std::nullopt;
            ++pads;
            group <<= 6;
            if (++filled == 4) {
                out.push_back(static_cast<std::uint8_t>(group >> 16));
                if (pads == 1) out.push_back(static_cast<std::uint8_t>(group >> 8));
                filled = 0;
                group = 0;
            }
            continue;
        }
        const int v = kTable[c];
        if (v < 0 || pads > 0) return std::nullopt; // a character after padding
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++filled == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            filled = 0;
            group = 0;
        }
    }
    if (filled != 0) return std::nullopt;
    return out;
}

} // namespace foundation::base64
