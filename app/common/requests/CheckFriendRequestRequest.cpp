/*
 * Answers a received friend request. The body nests the requester's uid and the authed choice
 * under "data", and the reply carries one required field, err.
 */
#include "common/requests/CheckFriendRequestRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value CheckFriendRequestRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", uid}, {"authed", authed}})}});
}

core::Result<CheckFriendRequestRequest::Answer>
CheckFriendRequestRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
