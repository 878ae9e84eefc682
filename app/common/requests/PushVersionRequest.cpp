/*
 * Wraps the device fields under "data" beside the session id and reads the required "status", an
 * answer without it becoming an error.
 */
#include "common/requests/PushVersionRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value PushVersionRequest::body() const {
    return foundation::Value::object({{"ssid", ssid}, {"data", deviceFields}});
}

core::Result<PushVersionRequest::Answer> PushVersionRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.status = fields.integer("status", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
