/*
 * Sends type and qcode as a flat body and reads the answer with only "state" required. "info" is
 * kept as it came, and "info.data" is copied to data only when it is a JSON object.
 */
#include "common/requests/BindinfoRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value BindinfoRequest::body() const {
    return foundation::Value::object({{"type", type}, {"qcode", qcode}});
}

core::Result<BindinfoRequest::Answer> BindinfoRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    answer.info = fields.value("info", Need::Optional);
    const foundation::Value& data = fields.value("info.data", Need::Optional);
    // Any other "info.data", missing or not an object, leaves data at its default.
    if (data.isDictionary()) answer.data = data;
    return fields.result(std::move(answer));
}

} // namespace school
