#pragma once

#include <string>

namespace school {

// A chat group as a plain record.
struct GroupObj {
    std::string icon;
    std::string kid;
    std::string name;
    std::string owner;
    std::string type;

    bool operator==(const GroupObj&) const = default;
};

} // namespace school
