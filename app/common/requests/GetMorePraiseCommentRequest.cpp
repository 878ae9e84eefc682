/*
 * Asks the circle server for the praise count and praisers of several posts. It sends one {postId}
 * object per id, in order, and reads back one entry per named post.
 */
#include "common/requests/GetMorePraiseCommentRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

Value GetMorePraiseCommentRequest::body() const {
    Value list = Value::array({});
    for (const auto& postId : postIds)
        list.append(Value::object({{"postId", postId}}));
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"list", list}})}});
}

core::Result<GetMorePraiseCommentRequest::Answer> GetMorePraiseCommentRequest::read(const Value& json) {
    Answer answer;
    answer.code = TRY(CircleAnswerCode::read(json));
    AnswerFields fields(json);
    for (const Value& element : fields.array("data.list", Need::Optional)) {
        // Elements whose postId is neither number nor text are skipped, while rateCnt and list
        // pass through unchecked.
        if (!element["postId"].isNumber() && !element["postId"].isText()) continue;
        answer.entries.push_back({element["postId"], element["rateCnt"], element["list"]});
    }
    return fields.result(std::move(answer));
}

} // namespace school
