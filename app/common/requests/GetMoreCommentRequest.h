#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace school {

// "/blog/GetMoreComment": a page of comments of each listed post, newest first.
struct GetMoreCommentRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = "/blog/GetMoreComment";

    struct Post {
        // As given: the feed sends texts ("" for the newest comments), one post's page the
        // 32-bit numbers (0 for the newest).
        foundation::Value postId;
        foundation::Value afterId;
    };
    std::string ssid;
    std::vector<Post> posts;

    foundation::Value body() const;

    struct Entry {
        foundation::Value postId;
        // The comments {"id", "uid", "xm", "nick", "content", "sendTime"} as received.
        std::vector<foundation::Value> comments;
    };
    struct Answer {
        CircleAnswerCode code;
        std::vector<Entry> entries; // the elements of "data.list" that name a post, in order
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
