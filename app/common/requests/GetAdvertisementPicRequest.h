#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace school {

// "/getAdvertisementPic": the banner pictures of a screen (showType 1 the message home,
// 2 the apps tab) and their links.
struct GetAdvertisementPicRequest {
    static constexpr Server kServer = Server::Api;
    static constexpr const char* kPath = "/getAdvertisementPic";

    std::string ssid;
    int showType = 1;

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"showType", showType}})}});
    }

    struct Picture {
        std::string picUrl; // the picture's address
        std::string url;    // where a tap on it leads; may be empty
    };
    struct Answer {
        int err = 0;                // required: 0 is the list
        std::vector<Picture> pics;  // data "pics", none when missing
        foundation::Value showTime; // data "showTime": seconds between pictures, as it came
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
