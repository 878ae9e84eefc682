/*
 * Builds the log-in body from the account and password digest and reads the answer through
 * AnswerFields, whose result() turns any missing required field into an error.
 */
#include "common/requests/LoginRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value LoginRequest::body() const {
    return foundation::Value::object({{"account", account}, {"password", password}});
}

core::Result<LoginRequest::Answer> LoginRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    // A session comes with every success: one without it is no success.
    const Need session = answer.state == 0 ? Need::Required : Need::Optional;
    // Whether the session values are required follows the state read just above, so a refusal such
    // as 9 reads without an "info" block.
    answer.ssid = fields.text("info.ssid", session);
    answer.uid = fields.text("info.uid", session);
    return fields.result(std::move(answer));
}

// Asks with Need::Optional, so a failed or malformed answer lacking "info.ssid" adds no error here
// and masking works on any answer.
std::string LoginRequest::sessionIdIn(const foundation::Value& json) {
    return AnswerFields(json).text("info.ssid", Need::Optional);
}

} // namespace school
