/*
 * Reads the required err of the phone-change SMS answer; the body is built in the header.
 */
#include "common/requests/SendUpdatePhoneSMSRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<SendUpdatePhoneSMSRequest::Answer>
SendUpdatePhoneSMSRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(answer);
}

} // namespace school
