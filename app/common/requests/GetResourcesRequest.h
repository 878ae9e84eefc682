#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <vector>

namespace school {

// "/getResources": the guide pages the service schedules. Sent without a body.
struct GetResourcesRequest {
    static constexpr Server kServer = Server::Api;
    static constexpr const char* kPath = "/getResources";

    foundation::Value body() const { return {}; }

    struct Item {
        // Whole numbers, as numbers or texts of digits (the guide list checks them).
        foundation::Value id;
        foundation::Value version;
        foundation::Value url; // the archive's address, a text
        // "yyyy-MM-dd HH:mm:ss" texts, and the seconds shown (-1 no countdown), stored as they come.
        foundation::Value startTime;
        foundation::Value endTime;
        foundation::Value showTime;
        // The item whole, as the download list keeps it.
        foundation::Value entry;
    };
    struct Answer {
        int err = 0;             // required: 0 is the list
        std::vector<Item> items; // "data", none when missing
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
