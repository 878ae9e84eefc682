/*
 * Asks for the teachers of a student, sending the student's uid as a number under "data". It reads
 * the required err and "data.list" through optionalArray.
 */
#include "common/requests/GetTeachersByStudentRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value GetTeachersByStudentRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", uid}})}});
}

core::Result<GetTeachersByStudentRequest::Answer>
GetTeachersByStudentRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.list = fields.optionalArray("data.list");
    return fields.result(std::move(answer));
}

} // namespace school
