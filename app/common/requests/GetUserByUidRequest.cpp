/*
 * Fetches one user's record by uid and reads it into plain fields. err is required, and the record
 * under "data" is read only when err is 0.
 */
#include "common/requests/GetUserByUidRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value GetUserByUidRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", uid}})}});
}

core::Result<GetUserByUidRequest::Answer> GetUserByUidRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    // Returning here on a nonzero err means "data.uid" is required only when the record is
    // expected. On err 2, for example, every other field keeps its default.
    if (answer.err != 0) return fields.result(std::move(answer));
    answer.uid = fields.text("data.uid", Need::Required);
    answer.sjhm = fields.text("data.sjhm", Need::Optional);
    answer.xbm = fields.text("data.xbm", Need::Optional);
    answer.nick = fields.text("data.nick", Need::Optional);
    answer.xm = fields.text("data.xm", Need::Optional);
    // icon and topIcon stay empty optionals when missing, unlike the text fields above.
    answer.icon = fields.optionalText("data.icon");
    answer.topIcon = fields.optionalText("data.topIcon");
    answer.utype = fields.value("data.utype", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
