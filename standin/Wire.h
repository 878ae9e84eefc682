#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace standin {

// An id as clients send it: a whole JSON number, or its decimal text ("1234"). Nothing for
// anything else (fractions, signs, blanks, numbers past 18 digits).
std::optional<std::int64_t> readId(const foundation::Value& v);
// Only a whole JSON number.
std::optional<std::int64_t> readNumber(const foundation::Value& v);

// Answer helpers: {"err": code} and {"err": 0, key: value}.
foundation::Value errOnly(int err);
foundation::Value errWith(int err, const std::string& key, foundation::Value value);

} // namespace standin
