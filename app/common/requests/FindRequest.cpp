/*
 * Builds the password-reset body from the registration pad's keys and the new password, and reads
 * the reply's required state.
 */
#include "common/requests/FindRequest.h"

#include "common/longconn/StringMd5.h"
#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

FindRequest FindRequest::fromRegInfo(const Value& regInfo, const std::string& newPassword) {
    FindRequest request;
    for (const auto& [from, to] :
         {std::pair{"Raccount", "account"}, {"Rphone", "sjhm"}, {"Rcode", "smscode"}}) {
        // A key that is absent or null in the pad is left out. For example,
        // {"Raccount":"a","Rphone":null} yields only "account" besides "password".
        if (regInfo.contains(from) && !regInfo[from].isNil()) request.fields.set(to, regInfo[from]);
    }
    // The new password is sent only as its MD5 hex digest.
    request.fields.set("password", md5HexDigest(newPassword));
    return request;
}

core::Result<FindRequest::Answer> FindRequest::read(const Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    return fields.result(answer);
}

} // namespace school
