/*
 * Reads the required state of the SMS answer; an answer without it fails.
 */
#include "common/requests/SmsRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<SmsRequest::Answer> SmsRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    return fields.result(answer);
}

} // namespace school
