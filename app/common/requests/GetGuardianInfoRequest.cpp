/*
 * Asks for a student's guardians with a flat body of ssid and uid. It reads the required err plus
 * "info.list", which optionalArray leaves empty when unusable.
 */
#include "common/requests/GetGuardianInfoRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value GetGuardianInfoRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"uid", uid}});
}

core::Result<GetGuardianInfoRequest::Answer> GetGuardianInfoRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.list = fields.optionalArray("info.list");
    return fields.result(std::move(answer));
}

} // namespace school
