/*
 * Asks for a group's members by id and reads "data.list" twice: into members with names and head
 * pictures for the conversation, and kept whole for the group's page.
 */
#include "common/requests/QueryCtgNumRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

foundation::Value QueryCtgNumRequest::body() const {
    using foundation::Value;
    return Value::object({{"ssid", ssid}, {"data", Value::object({{"id", id}})}});
}

core::Result<QueryCtgNumRequest::Answer> QueryCtgNumRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    // Optional, so a missing list leaves members empty rather than failing the read.
    for (const foundation::Value& member : fields.array("data.list", Need::Optional)) {
        // A member without an id names nobody.
        if (member["uid"].isNil()) continue;
        answer.members.push_back({member["uid"], member["xm"].stringValue(), member["icon"].stringValue()});
    }
    answer.id = fields.value("data.id", Need::Optional);
    // Kept apart from members because the page stores the list whole, unfiltered.
    answer.list = fields.optionalArray("data.list");
    return fields.result(std::move(answer));
}

} // namespace school
