/*
 * Sends a friend request for one user id under "data" and reads only the required err; an answer
 * without it fails the read.
 */
#include "common/requests/SendFriendRequestRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value SendFriendRequestRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", uid}})}});
}

core::Result<SendFriendRequestRequest::Answer> SendFriendRequestRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    return fields.result(std::move(answer));
}

} // namespace school
