/*
 * Fills the profile update from the session and builds its data object from the values held.
 * fromSession turns each empty session value into no value, and data() writes only the held ones,
 * so the server keeps what it has for the rest. A caller sets the edited value after fromSession
 * and before body().
 */
#include "common/requests/UpdateUserRequest.h"

#include "common/requests/AnswerFields.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"

namespace school {

namespace {

// An empty text means the session does not hold the value: an icon of "" becomes nullopt and is
// left out of data.
std::optional<std::string> heldUpdateUserValue(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

} // namespace

UpdateUserRequest UpdateUserRequest::fromSession() {
    auto user = Util::getCurrentUserInfo();
    UpdateUserRequest request;
    request.ssid = user->ssid();
    request.icon = heldUpdateUserValue(user->icon());
    request.sjhm = heldUpdateUserValue(user->identity().sjhm);
    request.nick = heldUpdateUserValue(user->identity().nickname);
    request.xm = heldUpdateUserValue(user->identity().xm);
    request.xbm = heldUpdateUserValue(user->identity().xbm);
    return request;
}

foundation::Value UpdateUserRequest::data() const {
    foundation::Value data = foundation::Value::object({});
    // Pairs each key with its member so one loop writes them; with only nick held, data is
    // {"nick": ...}.
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"icon", &icon}, {"sjhm", &sjhm}, {"nick", &nick}, {"xm", &xm}, {"xbm", &xbm}};
    for (const auto& [key, value] : fields)
        if (*value) data.set(key, **value);
    return data;
}

core::Result<UpdateUserRequest::Answer> UpdateUserRequest::read(const foundation::Value& json) {
    AnswerFields fields(json);
    Answer answer;
    // Optional, so a missing err adds no error to the result and the default 0 stands.
    answer.err = fields.integer("err", Need::Optional);
    return fields.result(answer);
}

} // namespace school
