#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace school {

// A post's or a user's id as a number: the whole text a decimal integer, a sign allowed (an
// own post not yet published has a negative one, and the cache gives it back without leading
// zeros). Any other text is no number, so that two ids that are not numbers never count as
// the same id, nor as id 0.
inline std::optional<std::int64_t> numericId(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

inline bool sameNumericId(std::string_view a, std::string_view b) {
    const auto first = numericId(a);
    return first && first == numericId(b);
}

} // namespace school
