#include "common/requests/GetAdvertisementPicRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<GetAdvertisementPicRequest::Answer>
GetAdvertisementPicRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    for (const foundation::Value& pic : fields.array("data.pics", Need::Optional)) {
        // The link is read as a text only when it is one; anything else is no link.
        const foundation::Value& link = pic["url"];
        answer.pics.push_back({pic["picUrl"].stringValue(), link.isText() ? link.text() : std::string()});
    }
    answer.showTime = fields.value("data.showTime", Need::Optional);
    return fields.result(std::move(answer));
}

} // namespace school
