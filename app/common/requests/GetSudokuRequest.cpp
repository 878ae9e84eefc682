/*
 * Reads the offered web applications. err is required, and "data" is kept as an array that is
 * empty when missing.
 */
#include "common/requests/GetSudokuRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<GetSudokuRequest::Answer> GetSudokuRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.apps = fields.array("data", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
