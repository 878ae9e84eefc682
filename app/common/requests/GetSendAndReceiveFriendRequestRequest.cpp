/*
 * Reads the friend requests the user sent and received. Both lists come from optional arrays under
 * "data", next to the required err.
 */
#include "common/requests/GetSendAndReceiveFriendRequestRequest.h"

#include "common/requests/AnswerFields.h"

namespace school {

core::Result<GetSendAndReceiveFriendRequestRequest::Answer>
GetSendAndReceiveFriendRequestRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.err = fields.integer("err", Need::Required);
    // Entries that are not objects are skipped in both loops, so from and to hold only records.
    for (const foundation::Value& entry : fields.array("data.from", Need::Optional))
        if (entry.isDictionary()) answer.from.push_back(entry);
    for (const foundation::Value& entry : fields.array("data.to", Need::Optional))
        if (entry.isDictionary()) answer.to.push_back(entry);
    return fields.result(std::move(answer));
}

} // namespace school
