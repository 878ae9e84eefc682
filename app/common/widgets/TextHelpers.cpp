/*
 * Independent text and number helpers; none of them keeps any state.
 */
#include "common/widgets/TextHelpers.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

namespace school {

int numberWithString(const foundation::Value& value) {
    return value.intValue();
}

std::size_t getByteCount(std::string_view text) {
    std::size_t count = 0;
    for (const char16_t unit : foundation::text::toUtf16(text))
        count += ((unit & 0xFF) != 0) + ((unit >> 8) != 0);
    return count;
}

std::string documentPathWith(const foundation::Value& component) {
    if (component.isNil()) return {};
    const std::string name = component.describe();
    // Rejected names give the empty path instead of a path into another directory.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    return foundation::Paths::documentsDirectory() + "/" + name;
}

std::string cutToUnits(const std::string& text, std::size_t limit) {
    if (foundation::text::utf16Length(text) <= limit) return text;
    std::size_t units = 0;
    std::size_t previous = 0;
    for (std::size_t boundary : foundation::text::graphemeBoundaries(text)) {
        // The start boundary gives an empty first piece, so it is skipped.
        if (boundary == 0) continue;
        units += foundation::text::utf16Length(std::string_view(text).substr(previous, boundary - previous));
        previous = boundary;
        // Example, limit 3 and "ab😀d": units run 1, 2, 4, so the cut falls after the emoji and
        // keeps "ab😀", four units.
        if (units >= limit) return text.substr(0, boundary);
    }
    return text;
}

} // namespace school
