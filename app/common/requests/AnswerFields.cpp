/*
 * Walks dotted key paths through an answer and reads each field by its loose type. The first
 * required field that is unusable is recorded, so result() can fail with its name. Reading never
 * stops at a failure: later fields still read, as 0, an empty text or no items.
 */
#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

const Value& AnswerFields::at(std::string_view path) const {
    const Value* value = &m_answer;
    while (true) {
        // Example: "info.data" looks up "info", then "data" inside it; a path without a dot is a
        // single lookup that returns at once.
        const auto dot = path.find('.');
        value = &(*value)[path.substr(0, dot)];
        if (dot == std::string_view::npos) return *value;
        path.remove_prefix(dot + 1);
    }
}

void AnswerFields::require(std::string_view path, bool usable, Need need) {
    // Only the first failing required path is kept; later failures leave m_missing as it is.
    if (!usable && need == Need::Required && m_missing.empty()) m_missing = path;
}

int AnswerFields::integer(std::string_view path, Need need) {
    const Value& v = at(path);
    // A text counts too, read through intValue, so a code sent as "34" reads as 34.
    const bool usable = v.isNumber() || v.isText();
    require(path, usable, need);
    return usable ? v.intValue() : 0;
}

std::string AnswerFields::text(std::string_view path, Need need) {
    const Value& v = at(path);
    const bool usable = v.isText() || v.isNumber();
    require(path, usable, need);
    return usable ? v.stringValue() : std::string();
}

std::optional<std::string> AnswerFields::optionalText(std::string_view path) {
    const Value& v = at(path);
    if (!v.isText() && !v.isNumber()) return std::nullopt;
    return v.stringValue();
}

const Value& AnswerFields::value(std::string_view path, Need need) {
    const Value& v = at(path);
    // Presence is tested with isNil alone, whatever the value's type.
    require(path, !v.isNil(), need);
    return v;
}

const foundation::Array& AnswerFields::array(std::string_view path, Need need) {
    const Value& v = at(path);
    require(path, v.isArray(), need);
    return v.items(); // none for anything but an array
}

std::optional<Value> AnswerFields::optionalArray(std::string_view path) {
    const Value& v = at(path);
    if (!v.isArray()) return std::nullopt;
    return v;
}

} // namespace school
