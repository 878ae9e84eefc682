#pragma once

#include <optional>
#include <string>

namespace school {

// One comment as read back from the PingLunList cache.
struct LoadReplyDO {
    // The comment's raw text; absent when the row has none (such a row makes no line).
    std::optional<std::string> content;
    std::string idNum; // the comment's id (pinglunId)
    std::string nick;  // "" when the row has none
    std::string sendTime;
    std::string uid; // the commenter
    std::string xm;  // the commenter's full name
    std::string afterId;
    std::string postId; // the post id the rows were selected by

    bool operator==(const LoadReplyDO&) const = default;
};

} // namespace school
