/*
 * Reads the notice list answer: "err" must be present, while "data" is optional and kept as the
 * raw array for callers to read.
 */
#include "common/requests/V4AllRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<V4AllRequest::Answer> V4AllRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.notices = fields.array("data", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
