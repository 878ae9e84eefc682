#pragma once

#include <string>

namespace school {

// One comment line of a post.
struct WFReplyBody {
    std::string replyUser;   // the commenter's nickname
    std::string replyUid;    // the commenter's user id
    std::string replyid;     // the comment's id on the circle server (the cache's pinglunId)
    std::string repliedUser; // the nickname this line answers; "" for a comment on the post
    std::string replyInfo;   // the comment's raw text, emoticon tokens included

    bool operator==(const WFReplyBody&) const = default;
};

} // namespace school
