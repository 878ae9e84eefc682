/*
 * Ends a friendship on the security server. The friend's uid is sent under "data" in whatever form
 * the record holds it, and the reply's err is required.
 */
#include "common/requests/DeleteFriendContactRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value DeleteFriendContactRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", uid}})}});
}

core::Result<DeleteFriendContactRequest::Answer>
DeleteFriendContactRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
