/*
 * Asks for one class's students by class id under "data". It reads the required err, the class id
 * the answer names as it came, and the optional "data.list".
 */
#include "common/requests/GetStudentsByClassRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value GetStudentsByClassRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"id", id}})}});
}

core::Result<GetStudentsByClassRequest::Answer>
GetStudentsByClassRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.id = fields.value("data.id", Need::Optional);
    answer.list = fields.optionalArray("data.list");
    return fields.result(std::move(answer));
}

} // namespace school
