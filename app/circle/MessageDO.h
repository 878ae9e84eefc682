#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace school {

// One circle post as read back from the cache (Blog for the feed, personalBlog for one
// person's posts). Ids and times are the texts the cache gives.
struct MessageDO {
    std::string postId; // decimal, negative for an own post the server has not confirmed
    std::string posterUid;
    std::string posterFullName; // "xm"
    std::string posterNick;
    std::string posterIcon;     // file key of the head picture
    std::string posterCoverImg; // file key of the cover picture (feed rows only)
    std::string postRange;      // the audience exactly as stored
    std::string postContent;
    std::vector<std::string> postFiles; // file keys of the pictures, in order
    std::string postTime;               // "yyyy-MM-dd HH:mm:ss"
    // Nobody sets or reads these.
    std::string postHash;
    std::string postCircles;
    std::string postType;
    std::string postAfterId;
    std::string postBeforeId;
    std::string ID;
    // Sending state: "1" on the server, "2" not confirmed, "" none; absent for one person's
    // posts, so that a page can tell "no state" from "not confirmed".
    std::optional<std::string> isSuccess;

    // Fills the fields that have a key ("postId", "uid", "xm", "nick", "icon", "coverImg",
    // "range", "content", "files", "sendTime", "isSuccess"); a missing key leaves its field
    // empty (isSuccess absent).
    static MessageDO initWithDict(const foundation::Value& dict);
};

} // namespace school
