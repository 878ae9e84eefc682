#include "common/requests/LookBlogRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

Value LookBlogRequest::body() const {
    return Value::object(
        {{"ssid", ssid},
         {"data",
          Value::object(
              {{"uid", uid}, {"userType", userType}, {"beforeId", beforeId}, {"afterId", afterId}})}});
}

core::Result<LookBlogRequest::Answer> LookBlogRequest::read(const Value& json) {
    Answer answer;
    answer.code = TRY(CircleAnswerCode::read(json));
    AnswerFields fields(json);
    for (const Value& item : fields.array("data.list", Need::Optional)) {
        // An item without a post id names no post: storing it would make up one.
        if (!item["postId"].isNumber() && !item["postId"].isText()) continue;
        answer.posts.push_back(item);
    }
    return fields.result(std::move(answer));
}

} // namespace school
