/*
 * Reads a circle server's result code. An answer that is not an object is an error, and an "err"
 * that is neither number nor text becomes 0 with missing set.
 */
#include "common/requests/CircleAnswerCode.h"

namespace school {

core::Result<CircleAnswerCode> CircleAnswerCode::read(const foundation::Value& json) {
    if (!json.isDictionary()) return core::makeError("the answer is no JSON object");
    const foundation::Value& err = json["err"];
    CircleAnswerCode code;
    code.missing = !err.isNumber() && !err.isText();
    code.err = code.missing ? 0 : err.intValue();
    return code;
}

} // namespace school
