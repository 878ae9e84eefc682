/*
 * Reads the required state of the password-change answer, so an answer without one is an error,
 * not a success.
 */
#include "common/requests/UpdatePswOnlineRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<UpdatePswOnlineRequest::Answer> UpdatePswOnlineRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    return fields.result(answer);
}

} // namespace school
