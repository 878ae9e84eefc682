#pragma once

#include "platform/foundation/Value.h"

#include <string_view>

namespace school {

// How every record of the message home takes a field from its JSON dictionary: the value as
// it comes, "" for a JSON null, nothing when the key is missing. No other check is made.
inline foundation::Value takeJsonField(const foundation::Value& dict, std::string_view key) {
    const foundation::Value& value = dict[key];
    if (value.isNull()) return foundation::Value("");
    return value;
}

} // namespace school
