/*
 * Looks up a user by account and reads err, the found user's uid and an optional icon, both values
 * kept as the server sent them.
 */
#include "common/requests/SelectUserInfoRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value SelectUserInfoRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"account", account}})}});
}

core::Result<SelectUserInfoRequest::Answer> SelectUserInfoRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    // A found user without an id could not be opened.
    answer.uid = fields.value("data.uid", answer.err == 0 ? Need::Required : Need::Optional);
    // Never required, so a found user without a picture still reads.
    answer.icon = fields.value("data.icon", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
