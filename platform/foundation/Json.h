#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace foundation::json {

// Parses a JSON text into a Value. Top-level fragments ("3", "\"x\"", "null") are allowed;
// dictionaries keep the order of their members.
core::Result<Value> parse(std::string_view text);

enum class Style { Compact, Pretty };

// Writes a Value as JSON text in the platform's forms. Pretty is one member per line, a
// two-blank indent and `"key" : value`; both forms escape "/" as "\/". The wire depends on
// this exact text. Data cannot be written and gives an error; nothing writes as null.
core::Result<std::string> write(const Value& value, Style style = Style::Compact);

} // namespace foundation::json
