/*
 * Reads the feedback reply, whose only field is the required err, collected through AnswerFields.
 */
#include "common/requests/FeedbackRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<FeedbackRequest::Answer> FeedbackRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(answer);
}

} // namespace school
