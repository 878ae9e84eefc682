/*
 * Builds the praise body with ssid beside a "data" object that holds postId and status as the text
 * "true" or "false". Reading takes the answer's circle code first, then data.status and
 * data.postId.
 */
#include "common/requests/BlogPraiseRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

Value BlogPraiseRequest::body() const {
    return Value::object(
        {{"ssid", ssid},
         {"data", Value::object({{"postId", postId}, {"status", praise ? "true" : "false"}})}});
}

core::Result<BlogPraiseRequest::Answer> BlogPraiseRequest::read(const Value& json) {
    Answer answer;
    // When CircleAnswerCode::read gives an error, read returns it at once and no field is read.
    answer.code = TRY(CircleAnswerCode::read(json));
    AnswerFields fields(json);
    // A missing status is neither 1 nor 0: nothing changes for it.
    const Value& status = json["data"]["status"];
    // A number or text reads through intValue, so "1" gives 1; anything else, null included, gives
    // -1.
    answer.status = status.isNumber() || status.isText() ? status.intValue() : -1;
    answer.postId = fields.value("data.postId", Need::Optional);
    // Both fields read here are optional, so result() cannot fail at this point.
    return fields.result(std::move(answer));
}

} // namespace school
