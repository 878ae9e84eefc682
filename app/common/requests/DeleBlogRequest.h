/*
 * Deletes one of the user's posts on the circle server. The post id is sent as text under "data",
 * and the whole answer is the circle result code read by CircleAnswerCode.
 */
#pragma once

#include "common/requests/CircleAnswerCode.h"
#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/blog/deleBlog": deletes one of the user's own posts.
struct DeleBlogRequest {
    static constexpr Server kServer = Server::Circle;
    static constexpr const char* kPath = "/blog/deleBlog";

    std::string ssid;
    std::string postId; // sent as text

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"postId", postId}})}});
    }

    // A reply without a usable err comes back as code 0 with missing set.
    static core::Result<CircleAnswerCode> read(const foundation::Value& json) {
        return CircleAnswerCode::read(json);
    }
};

} // namespace school
