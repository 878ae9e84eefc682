#include "common/requests/GetWantUserRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value GetWantUserRequest::body() const {
    using foundation::Value;
    return Value::object({{"data", Value::object({{"uid", uid}})}, {"ssid", ssid}});
}

core::Result<GetWantUserRequest::Answer> GetWantUserRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.data = fields.value("data", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
