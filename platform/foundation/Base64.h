#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace foundation::base64 {

// RFC 4648 with "=" padding and no line breaks.
std::string encode(const std::uint8_t* bytes, std::size_t size);
inline std::string encode(const Data& data) {
    return encode(data.data(), data.size());
}
inline std::string encode(std::string_view text) {
    return encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
// The length of the encoding of size bytes.
constexpr std::size_t encodedSize(std::size_t size) {
    return (size + 2) / 3 * 4;
}
// Writes the encoding to out, which has room for encodedSize(size) bytes.
void encodeTo(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out);

// Skips white space; fails on any other character outside the alphabet, on misplaced
// padding and on a length that is not a whole number of groups.
std::optional<Data> decode(std::string_view text);

} // namespace foundation::base64
