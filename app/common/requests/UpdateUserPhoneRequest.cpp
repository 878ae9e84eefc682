/*
 * Reads the required err of the phone-change answer, so an answer without one is an error.
 */
#include "common/requests/UpdateUserPhoneRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<UpdateUserPhoneRequest::Answer> UpdateUserPhoneRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(answer);
}

} // namespace school
