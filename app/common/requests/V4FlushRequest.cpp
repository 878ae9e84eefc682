/*
 * Builds the flat body of a one-page notice request and reads its answer the same way as the
 * all-categories list.
 */
#include "common/requests/V4FlushRequest.h"

#include "common/requests/AnswerFields.h"

#include <string>

namespace school {

foundation::Value V4FlushRequest::body() const {
    using foundation::Value;
    // For example, newer false with cursor "812" sends "newMsgId" "0" and "oldMsgId" "812";
    // msgBelonging 3 goes as the text "3".
    return Value::object({{"ssid", ssid},
                          {"msgBelonging", std::to_string(msgBelonging)},
                          {"newMsgId", newer ? cursor : std::string("0")},
                          {"oldMsgId", newer ? Value(0) : Value(cursor)},
                          {"pageSize", kPageSize}});
}

core::Result<V4FlushRequest::Answer> V4FlushRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    answer.notices = fields.array("data", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
