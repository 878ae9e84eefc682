/*
 * Builds the flat sign-up body from the pad and reads the "/reg" answer. fromRegInfo copies only
 * keys the pad holds with a non-null value, digests the password, and adds the type-bound keys by
 * utype. read requires the three "info" values only when the state is 0.
 */
#include "common/requests/RegRequest.h"

#include "common/longconn/StringMd5.h"
#include "common/requests/AnswerFields.h"

namespace school {

using foundation::Value;

RegRequest RegRequest::fromRegInfo(const Value& regInfo) {
    RegRequest request;
    const auto copy = [&](const char* from, const char* to) {
        // A key present but null is skipped like an absent one, so no null travels in the body.
        if (regInfo.contains(from) && !regInfo[from].isNil()) request.fields.set(to, regInfo[from]);
    };
    copy("utype", "utype");
    copy("account", "account");
    if (regInfo.contains("password") && !regInfo["password"].isNil())
        request.fields.set("password", md5HexDigest(regInfo["password"].stringValue()));
    copy("qcode", "qcode");
    const std::int64_t utype = regInfo["utype"].integerValue();
    // utype 1 sends smscode, relation and xm; utype 2 sends smscode alone; any other type sends
    // none of them.
    if (utype == 1 || utype == 2) copy("smscode", "smscode");
    if (utype == 1) {
        copy("relation", "relation");
        copy("trueName", "xm");
    }
    return request;
}

core::Result<RegRequest::Answer> RegRequest::read(const Value& json) {
    AnswerFields fields(json);
    Answer answer;
    answer.state = fields.integer("state", Need::Required);
    if (answer.state == 0) {
        answer.ssid = fields.text("info.ssid", Need::Required);
        answer.account = fields.text("info.account", Need::Required);
        answer.uid = fields.text("info.uid", Need::Required);
    }
    return fields.result(answer);
}

} // namespace school
