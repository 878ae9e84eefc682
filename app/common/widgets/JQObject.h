#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <utility>
#include <vector>

namespace school {

// Base of plain data records that can list themselves as a dictionary. C++ has no list of
// a class's variables, so each class names its own fields in ownFields(); toDict() keeps
// those of the object's own class only, not its base classes', as the records expect.
class JQObject {
public:
    virtual ~JQObject() = default;

    foundation::Value userinfo;

    // One entry per field of the object's own class, by its declared name; fields that
    // hold no object are left out.
    foundation::Value toDict() const;

protected:
    // The fields the most derived class declares, by name (a property's variable with its
    // leading underscore), with their values.
    virtual std::vector<std::pair<std::string, foundation::Value>> ownFields() const;
};

} // namespace school
