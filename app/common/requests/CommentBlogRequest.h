#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/blog/CommentBlog": a comment on a post.
struct CommentBlogRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = "/blog/CommentBlog";

    std::string ssid;
    int postId = 0;      // sent as a number
    std::string content; // trimmed
    std::string hash;    // of the text as typed and the time

    foundation::Value body() const;

    struct Answer {
        CircleAnswerCode code; // 1 a post the user may not see, 2 a post that is gone
        // "data"."commentId", "postId" and "sendTime" as received; commentId nil when absent.
        foundation::Value commentId;
        foundation::Value postId;
        foundation::Value sendTime;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
