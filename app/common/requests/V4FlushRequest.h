#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// "/v4/flush" at the security server's root: one page of a notice category, after the
// newest notice shown (a pull-down) or before the oldest (a pull-up). A flat body.
struct V4FlushRequest {
    static constexpr Server kServer = Server::SecurityRoot;
    static constexpr const char* kPath = "/v4/flush";
    static constexpr int kPageSize = 30;

    std::string ssid;
    int msgBelonging = 0; // the category, sent as its decimal text
    // A pull-down names the newest notice shown ("newMsgId", a text) and sends "oldMsgId" 0;
    // a pull-up sends "newMsgId" "0" and names the oldest shown ("oldMsgId", a text).
    bool newer = true;
    std::string cursor = "0";

    foundation::Value body() const;

    struct Answer {
        int err = 0;               // required: 0 is the page
        foundation::Array notices; // "data" as it came, nulls kept; none when missing
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
