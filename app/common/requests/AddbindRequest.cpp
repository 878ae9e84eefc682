/*
 * Builds the flat "/addbind" body from ssid, qcode and relation. When reading the answer, "state"
 * is required: an answer without a usable state gives an error naming it, not state 0.
 */
#include "common/requests/AddbindRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value AddbindRequest::body() const {
    return foundation::Value::object({{"ssid", ssid}, {"qcode", qcode}, {"relation", relation}});
}

core::Result<AddbindRequest::Answer> AddbindRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
