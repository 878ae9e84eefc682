#include "standin/Wire.h"

#include <algorithm>

namespace standin {

using foundation::Value;

std::optional<std::int64_t> readId(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    if (v.isText() && !v.text().empty() && v.text().size() < 19 &&
        std::all_of(v.text().begin(), v.text().end(), [](char c) { return c >= '0' && c <= '9'; }))
        return v.integerValue();
    return std::nullopt;
}

std::optional<std::int64_t> readNumber(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    return std::nullopt;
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
