/*
 * Asks for the students bound to the signed-in parent, sending only the session id.
 */
#include "common/requests/GetStuInfoRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value GetStuInfoRequest::body() const {
    return foundation::Value::object({{"ssid", ssid}});
}

core::Result<GetStuInfoRequest::Answer> GetStuInfoRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    // The list is required only when err is 0. On err 5, for example, list stays
    // default-constructed and its absence is never checked.
    if (answer.err == 0) answer.list = foundation::Value(fields.array("info.list", Need::Required));
    return fields.result(std::move(answer));
}

} // namespace school
