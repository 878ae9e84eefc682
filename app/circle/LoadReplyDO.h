#pragma once

#include <string>

namespace school {

// One comment as read back from the PingLunList cache.
struct LoadReplyDO {
    std::string content; // the comment's raw text
    std::string idNum;   // the comment's id (pinglunId)
    std::string nick;    // "" when the row has none
    std::string sendTime;
    std::string uid; // the commenter
    std::string xm;  // the commenter's full name
    std::string afterId;
    std::string postId; // the post id the rows were selected by

    bool operator==(const LoadReplyDO&) const = default;
};

} // namespace school
