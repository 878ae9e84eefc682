#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// What the person card reads of a person record ("data" of "/GetWantUser"). The record
// itself stays a value: other screens read other fields of it.
struct PersonRecord {
    std::string icon; // head-picture file key
    std::string xm;   // full name
    std::string xbm;  // "男", "女" or ""
    std::string nick;
    std::int64_t utype = 0; // "data"."utype": bits 1 parent, 2 teacher, 4 student
    std::int64_t relation = 0;
    std::string sjhm;
    foundation::Value js;

    static PersonRecord fromData(const foundation::Value& data);

    // "家长", "教师", "学生" by the first bit of the type that is set, else "".
    static std::string identityText(std::int64_t utype);
};

} // namespace school
