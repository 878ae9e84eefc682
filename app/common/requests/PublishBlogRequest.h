#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace school {

// ".2/blog/publishBlog": publishes an own post whose pictures are uploaded. The circle
// server's base address ends in "/v2", so the path starts with the ".2" of the version.
struct PublishBlogRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = ".2/blog/publishBlog";

    std::string ssid;
    std::vector<int> range; // audience codes; an empty audience is [0]
    std::string content;
    std::vector<std::string> files; // file keys, in the pictures' order
    std::string hash;

    foundation::Value body() const;

    // The audience codes of a "1,2,4" text, each part read as an integer ("" is [0]).
    static std::vector<int> rangeOf(const std::string& postRange);
    // The MD5 of "(\n)" and the time stamp, in lower-case hexadecimal.
    static std::string hashOf(const std::string& timeStamp);

    struct Answer {
        CircleAnswerCode code;
        std::string postId;   // empty when the answer names none
        std::string sendTime; // the server's "yyyy-MM-dd HH:mm:ss"
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
