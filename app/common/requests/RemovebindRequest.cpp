/*
 * Sends the session id and student id flat, without a data envelope, and reads the required state
 * of the release answer.
 */
#include "common/requests/RemovebindRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value RemovebindRequest::body() const {
    return foundation::Value::object({{"ssid", ssid}, {"uid", uid}});
}

core::Result<RemovebindRequest::Answer> RemovebindRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
