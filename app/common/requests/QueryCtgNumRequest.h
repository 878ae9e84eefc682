#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace school {

// "/queryCtgNum": the members of a chat group: their names and head pictures for the
// conversation, the whole list for the group's page.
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
        foundation::Value id;        // "data.id", the group the answer names, as it came
        // "data.list" as it came (stored whole); nothing when it is missing or not an array.
        std::optional<foundation::Value> list;
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
