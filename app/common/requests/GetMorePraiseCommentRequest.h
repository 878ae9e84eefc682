#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace school {

// "/blog/GetMorePraiseComment": the praise count and praisers of each listed post.
struct GetMorePraiseCommentRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = "/blog/GetMorePraiseComment";

    std::string ssid;
    // In order, as given: the feed sends texts, one post's page the 32-bit numbers.
    std::vector<foundation::Value> postIds;

    foundation::Value body() const;

    struct Entry {
        foundation::Value postId;
        foundation::Value rateCnt; // as received: stored so
        foundation::Value list;    // the praisers {"uid", "xm", "nick"} as received
    };
    struct Answer {
        CircleAnswerCode code;
        std::vector<Entry> entries; // the elements of "data.list" that name a post
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
