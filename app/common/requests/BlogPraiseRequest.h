#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/blog/praise": praises a post, or withdraws the user's praise.
struct BlogPraiseRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = "/blog/praise";

    std::string ssid;
    std::string postId;
    bool praise = true; // sent as the text "true", or "false" to withdraw

    foundation::Value body() const;

    struct Answer {
        CircleAnswerCode code; // 5: the post is gone
        int status = -1;       // "data.status": 1 praised now, 0 withdrawn, -1 none
        foundation::Value postId;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
