/*
 * Reads the version answer with both fields optional, so it never fails: a missing status reads 0
 * and a missing url reads as an empty text.
 */
#include "common/requests/AppVersionRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<AppVersionRequest::Answer> AppVersionRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.status = fields.integer("status", Need::Optional);
    answer.url = fields.text("url", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
