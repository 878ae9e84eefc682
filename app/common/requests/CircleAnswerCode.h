#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

namespace school {

// The result code of a circle server answer. The circle server's answers count one without a
// usable "err" as a success; `missing` lets the caller log that it happened.
struct CircleAnswerCode {
    int err = 0;
    bool missing = false;

    // An error when the answer is no JSON object at all.
    static core::Result<CircleAnswerCode> read(const foundation::Value& json);
};

} // namespace school
