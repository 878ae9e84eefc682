#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/getSudoku": the web applications the service offers the user, one tile each.
struct GetSudokuRequest {
    static constexpr Server kServer = Server::Api;
    static constexpr const char* kPath = "/getSudoku";

    std::string ssid;

    foundation::Value body() const {
        return foundation::Value::object(
            {{"ssid", ssid}, {"data", foundation::Value::object({{"systemType", 1}})}});
    }

    struct Answer {
        int err = 0;            // required: 0 is the list
        foundation::Array apps; // "data" as it came; none when missing or no array
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
