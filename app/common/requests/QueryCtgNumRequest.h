#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace school {

// "/queryCtgNum": the members of a chat group, for their names and head pictures.
struct QueryCtgNumRequest {
    static constexpr Server kServer = Server::Security;
    static constexpr const char* kPath = "/queryCtgNum";

    std::string ssid;
    std::int64_t id = 0; // the group, sent as a number

    foundation::Value body() const;

    struct Member {
        foundation::Value uid; // as it came, a number or a text
        std::string xm;
        std::string icon;
    };
    struct Answer {
        int err = 0;                 // required: 0 is the list, 1 no permission, 2 no such group
        std::vector<Member> members; // "data.list", none when missing
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
