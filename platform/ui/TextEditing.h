#pragma once

#include "platform/foundation/Text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A range of a text in UTF-16 code units, as the platform's text delegates count.
using TextRange = foundation::text::Range;

// The editing operations text inputs share, on UTF-8 texts with UTF-16 positions.
namespace textediting {

using foundation::text::utf16Length;
// The range clamped to the text.
TextRange clamp(std::string_view text, TextRange range);
std::string replace(std::string_view text, TextRange range, std::string_view replacement);
// The whole character (grapheme cluster) before position: what backspace deletes.
TextRange characterBefore(std::string_view text, std::size_t position);
// The characters (grapheme clusters) of a text, in order.
std::vector<std::string> characters(std::string_view text);
// One "•" per character, as secure entry shows a text.
std::string bullets(std::string_view text);

} // namespace textediting
} // namespace ui
