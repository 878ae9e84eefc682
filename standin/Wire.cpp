/*
 * Reads ids and whole numbers out of client JSON, checks guardian relation texts, and builds the
 * {"err": ...} answer objects.
 */
#include "standin/Wire.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace standin {

using foundation::Value;

std::optional<std::int64_t> readId(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    // Fewer than 19 characters means at most 18 digits, which always fit in int64 (its maximum has
    // 19). Requiring digits only rules out signs, spaces and fractions.
    if (v.isText() && !v.text().empty() && v.text().size() < 19 &&
        std::all_of(v.text().begin(), v.text().end(), [](char c) { return c >= '0' && c <= '9'; }))
        return v.integerValue();
    return std::nullopt;
}

std::optional<std::int64_t> readNumber(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    return std::nullopt;
}

bool isRelation(const std::string& text) {
    constexpr std::size_t kMostRelationCharacters = 32;
    // Counted in graphemes, not bytes: "妈妈" counts 2 although it is 6 UTF-8 bytes.
    return !text.empty() && foundation::text::graphemeCount(text) <= kMostRelationCharacters;
}

Value errOnly(int err) {
    return Value::object({{"err", err}});
}

Value errWith(int err, const std::string& key, Value value) {
    Value out = Value::object({{"err", err}});
    out.set(key, std::move(value));
    return out;
}

} // namespace standin
