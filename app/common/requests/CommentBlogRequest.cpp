/*
 * Sends a comment on a post to the circle server, then reads back the result code and the new
 * comment's ids and send time.
 */
#include "common/requests/CommentBlogRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

Value CommentBlogRequest::body() const {
    return Value::object(
        {{"ssid", ssid},
         {"data", Value::object({{"postId", postId}, {"content", content}, {"hash", hash}})}});
}

core::Result<CommentBlogRequest::Answer> CommentBlogRequest::read(const Value& json) {
    Answer answer;
    // The code is read first, and TRY passes on CircleAnswerCode's error for an answer that is not
    // an object, so "data" is looked up only in objects.
    answer.code = TRY(CircleAnswerCode::read(json));
    const Value& data = json["data"];
    answer.commentId = data["commentId"];
    answer.postId = data["postId"];
    answer.sendTime = data["sendTime"];
    return answer;
}

} // namespace school
