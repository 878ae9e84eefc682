#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace school {

// Small text and number helpers shared by the screens.

// An id as a 32-bit number: a text is read from its leading white space, sign and digits
// ("12a" is 12, "abc" 0), clamped to the 32-bit range; a number gives its value; nothing 0.
int numberWithString(const foundation::Value& value);

// The non-zero bytes of the text's UTF-16 form: 1 for a Latin letter or digit, 2 for most
// Chinese characters, 1 for one whose code unit has a zero byte (U+4E00).
std::size_t getByteCount(std::string_view text);

// The documents directory joined with the value's "%@" text as one path component. A
// component that is empty, no object, or holds "/" or ".." could name a place outside the
// documents directory: it gives the empty path, which callers treat as no file.
std::string documentPathWith(const foundation::Value& component);

// A text cut back to `limit` UTF-16 units without splitting a character: it ends with the
// character that holds the limit's last unit, so a character straddling the limit (an
// emoji) stays whole, one or more units past it. A text within the limit stays as it is.
std::string cutToUnits(const std::string& text, std::size_t limit);

} // namespace school
