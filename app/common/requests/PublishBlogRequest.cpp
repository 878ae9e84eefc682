/*
 * Builds the post-publishing body from audience codes, text, file keys and hash, and reads the
 * circle answer's code, post id and send time. rangeOf and hashOf derive two body fields from
 * stored texts before sending. read takes the circle code first, then the two data fields without
 * requiring either.
 */
#include "common/requests/PublishBlogRequest.h"

#include "common/longconn/StringMd5.h"

#include <cstdlib>

namespace school {

using foundation::Value;

Value PublishBlogRequest::body() const {
    Value rangeList = Value::array({});
    for (int code : range)
        rangeList.append(Value(code));
    Value fileList = Value::array({});
    for (const std::string& key : files)
        fileList.append(Value(key));
    return Value::object(
        {{"ssid", ssid},
         {"data",
          Value::object({{"range", rangeList}, {"content", content}, {"files", fileList}, {"hash", hash}})}});
}

// Splits on commas and reads each part with atoi: "1,2,4" gives [1,2,4], "" gives [0] as one empty
// part, and "1,,3" gives [1,0,3].
std::vector<int> PublishBlogRequest::rangeOf(const std::string& postRange) {
    std::vector<int> codes;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = postRange.find(',', start);
        // With no comma left, npos as the length takes the rest of the text.
        const std::string part = postRange.substr(start, comma == std::string::npos ? comma : comma - start);
        codes.push_back(std::atoi(part.c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return codes;
}

std::string PublishBlogRequest::hashOf(const std::string& timeStamp) {
    return md5HexDigest("(\n)" + timeStamp);
}

core::Result<PublishBlogRequest::Answer> PublishBlogRequest::read(const Value& json) {
    Answer answer;
    answer.code = TRY(CircleAnswerCode::read(json));
    const Value& data = json["data"];
    const Value& postId = data["postId"];
    // A numeric id is kept as its text; an empty text id counts as none and leaves postId empty.
    if (postId.isNumber() || (postId.isText() && !postId.text().empty()))
        answer.postId = postId.stringValue();
    // A send time that is not text is left empty, not failing the read.
    answer.sendTime = data["sendTime"].isText() ? data["sendTime"].text() : std::string();
    return answer;
}

} // namespace school
