#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace school {

// "/blog/lookBlog": a page of circle posts, for the feed (uid "") or for one person.
struct LookBlogRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = "/blog/lookBlog";

    std::string ssid;
    std::string uid;      // the person whose posts are asked for; "" for the feed
    std::string userType; // the signed-in user's type as the session holds it
    // Paging ids: a post id as a JSON number, or the text "-1" for none.
    foundation::Value beforeId = "-1";
    foundation::Value afterId = "-1";

    foundation::Value body() const;

    struct Answer {
        CircleAnswerCode code;
        // The items of "data.list" that carry a post id, as received (they are stored so).
        std::vector<foundation::Value> posts;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
