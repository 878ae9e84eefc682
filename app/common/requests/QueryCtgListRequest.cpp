/*
 * Sends the session id alone and reads the groups of the signed-in user.
 */
#include "common/requests/QueryCtgListRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value QueryCtgListRequest::body() const {
    return foundation::Value::object({{"ssid", ssid}});
}

core::Result<QueryCtgListRequest::Answer> QueryCtgListRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    // The list is required only on success: err 0 without "data.list" makes the result an error,
    // while a refusal reads without one.
    if (answer.err == 0) answer.list = foundation::Value(fields.array("data.list", Need::Required));
    return fields.result(std::move(answer));
}

} // namespace school
