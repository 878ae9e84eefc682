#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace foundation::base64 {

// RFC 4648 with "=" padding and no line breaks.
std::string encode(const std::uint8_t* bytes, std::size_t size);
inline std::string encode(const Data& data) { return encode(data.data(), data.size()); }
inline std::string encode(std::string_view text) {
    return encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Skips white space; fails on any other character outside the alphabet, on misplaced
// padding and on a length that is not a whole number of groups.
std::optional<Data> decode(std::string_view text);

} // namespace foundation::base64
