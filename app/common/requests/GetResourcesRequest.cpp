/*
 * Reads the scheduled guide pages. Each element of "data" becomes an Item holding its id, version,
 * url, times and countdown as they came, plus the whole element for the download list.
 */
#include "common/requests/GetResourcesRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<GetResourcesRequest::Answer> GetResourcesRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    for (const foundation::Value& item : fields.array("data", Need::Optional))
        answer.items.push_back({item["id"], item["version"], item["url"], item["startTime"], item["endTime"],
                                item["showTime"], item});
    return fields.result(std::move(answer));
}

} // namespace school
