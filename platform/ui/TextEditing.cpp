/*
 * Implements the shared editing helpers for UTF-8 strings addressed by UTF-16 positions. Each
 * helper turns positions into byte offsets through the foundation text functions before it slices.
 * Backspace, splitting and bullets work on grapheme boundaries, so a character made of several
 * code units counts as one.
 */
#include "platform/ui/TextEditing.h"

#include <algorithm>

namespace ui::textediting {

namespace text = foundation::text;

TextRange clamp(std::string_view s, TextRange range) {
    const std::size_t n = utf16Length(s);
    const std::size_t location = std::min(range.location, n);
    // The location is clamped first, so n - location cannot underflow. With a 5-unit text, {3, 10}
    // becomes {3, 2} and {8, 1} becomes {5, 0}.
    return {location, std::min(range.length, n - location)};
}

std::string replace(std::string_view s, TextRange range, std::string_view replacement) {
    const text::Range bytes = text::byteRange(s, clamp(s, range));
    std::string out(s.substr(0, bytes.location));
    out += replacement;
    out += s.substr(bytes.end());
    return out;
}

TextRange characterBefore(std::string_view s, std::size_t position) {
    const std::size_t pos = std::min(position, utf16Length(s));
    if (pos == 0) return {0, 0};
    const std::size_t posBytes = text::byteRange(s, {pos, 0}).location;
    const auto bounds = text::graphemeBoundaries(s);
    // The last cluster boundary before the position is where backspace deletes from.
    auto it = std::lower_bound(bounds.begin(), bounds.end(), posBytes);
    // lower_bound finds the first boundary at or after the position, so the boundary before it is
    // where the cluster being deleted starts; with no earlier boundary the deletion starts at 0.
    const std::size_t startBytes = it == bounds.begin() ? 0 : *(it - 1);
    const std::size_t start = text::utf16Range(s, {startBytes, 0}).location;
    return {start, pos - start};
}

std::vector<std::string> characters(std::string_view s) {
    const auto bounds = text::graphemeBoundaries(s);
    std::vector<std::string> out;
    // Each pair of neighbouring boundaries marks off one cluster.
    for (std::size_t i = 1; i < bounds.size(); ++i)
        out.emplace_back(s.substr(bounds[i - 1], bounds[i] - bounds[i - 1]));
    return out;
}

std::string bullets(std::string_view s) {
    std::string out;
    const std::size_t n = text::graphemeCount(s);
    // The count is in grapheme clusters, not bytes or UTF-16 units, so a combined emoji shows as
    // one bullet.
    for (std::size_t i = 0; i < n; ++i)
        out += "\u2022";
    return out;
}

} // namespace ui::textediting
