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

// A guardian's relation to a student as people type it ("妈妈", "Grandma"): the sign-up and the
// binding take the same, 1 to 32 characters as people see them (the forms ask for up to 16).
bool isRelation(const std::string& text);

// Answer helpers: {"err": code} and {"err": 0, key: value}.
foundation::Value errOnly(int err);
foundation::Value errWith(int err, const std::string& key, foundation::Value value);

} // namespace standin
