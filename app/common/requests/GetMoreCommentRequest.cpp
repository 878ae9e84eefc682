/*
 * Asks the circle server for comment pages of several posts and reads them back one post at a
 * time. The body lists one {postId, afterId} pair per requested post, in order, and each answer
 * entry keeps one post's comments.
 */
#include "common/requests/GetMoreCommentRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

Value GetMoreCommentRequest::body() const {
    Value list = Value::array({});
    for (const auto& post : posts)
        list.append(Value::object({{"postId", post.postId}, {"afterId", post.afterId}}));
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"list", list}})}});
}

core::Result<GetMoreCommentRequest::Answer> GetMoreCommentRequest::read(const Value& json) {
    Answer answer;
    answer.code = TRY(CircleAnswerCode::read(json));
    AnswerFields fields(json);
    for (const Value& element : fields.array("data.list", Need::Optional)) {
        // An element whose postId is neither number nor text names no post and is dropped, so
        // there may be fewer entries than elements.
        if (!element["postId"].isNumber() && !element["postId"].isText()) continue;
        Entry entry{element["postId"], {}};
        // Only object comments are kept, and any other item in a post's list is skipped.
        for (const Value& comment : element["list"].items())
            if (comment.isDictionary()) entry.comments.push_back(comment);
        answer.entries.push_back(std::move(entry));
    }
    return fields.result(std::move(answer));
}

} // namespace school
