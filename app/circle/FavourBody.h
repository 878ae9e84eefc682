#pragma once

#include <string>

namespace school {

// One praiser of a post.
struct FavourBody {
    std::string favourNick; // the name shown in the praise line
    std::string favourUid;
    std::string favourXm; // full name
    // The post's praise count as the server gave it with the praise record (the same for
    // every praiser of one post).
    std::string rateCnt;

    bool operator==(const FavourBody&) const = default;
};

} // namespace school
