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
    if (answer.err != 0) return fields.result(std::move(answer));
    // Only the chat tab needs the id back (it checks it is there); the cards read the record.
    answer.uid = fields.text("data.uid", Need::Optional);
    answer.nick = fields.text("data.info.nick", Need::Optional);
    answer.icon = fields.optionalText("data.info.icon");
    return fields.result(std::move(answer));
}

} // namespace school
