/*
 * Reads the cover-picture update's answer, whose only field is the required "err" number, and
 * collects any field failure into the result through AnswerFields.
 */
#include "common/requests/UpdateUserTopIconRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<UpdateUserTopIconRequest::Answer> UpdateUserTopIconRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(answer);
}

} // namespace school
