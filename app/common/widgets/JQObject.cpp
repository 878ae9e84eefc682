/*
 * Builds a dictionary from the name and value pairs each class lists in ownFields, leaving out nil
 * values; this base class lists only userinfo.
 */
#include "common/widgets/JQObject.h"

namespace school {

using foundation::Value;

std::vector<std::pair<std::string, Value>> JQObject::ownFields() const {
    return {{"_userinfo", userinfo}};
}

Value JQObject::toDict() const {
    Value out(foundation::Dictionary{});
    for (auto& [name, value] : ownFields())
        if (!value.isNil()) out.set(name, std::move(value));
    return out;
}

} // namespace school
