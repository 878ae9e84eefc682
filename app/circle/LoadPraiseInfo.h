#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace school {

// One praiser of one post, as the praise lists are read back from the cache.
struct LoadPraiseInfo {
    std::string postId;
    std::string rateCnt;       // the post's praise count as stored
    foundation::Value listArr; // only the dictionary constructor fills it
    std::string xm;
    std::string uid;
    std::string nick;

    // "postId", "rateCnt", "list", "uid", "xm", "nick"; a missing key leaves its field empty.
    static LoadPraiseInfo initWithDict(const foundation::Value& dict);
};

} // namespace school
