/*
 * Asks for one chat group's record by id and reads the required "err" with the optional "data",
 * kept whole so the record is stored as the server sent it.
 */
#include "common/requests/QueryCtgInfoRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value QueryCtgInfoRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"id", id}})}});
}

core::Result<QueryCtgInfoRequest::Answer> QueryCtgInfoRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.data = fields.value("data", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
