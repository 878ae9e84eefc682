#include "standin/ProfileRoutes.h"

#include "platform/foundation/Database.h"
#include "standin/JsonRoutes.h"
#include "standin/RouteContext.h"
#include "standin/Settings.h"
#include "standin/SmsOutbox.h"
#include "standin/Store.h"
#include "standin/Wire.h"

#include <algorithm>
#include <cctype>

namespace standin {

using foundation::Value;

namespace {

// "/sendUpdatePhoneSMS": the number is the user's own already.
constexpr int kProfileCurrentNumber = 37;
// "/updateUserPhone": changed, the number shared with a parent's or a teacher's account (the
// teacher of the two logs in with "0" and the number); held by an account of the user's type;
// a wrong or used code.
constexpr int kProfileSharedWithParent = 34;
constexpr int kProfileSharedWithTeacher = 35;
constexpr int kProfileHeldBySameType = 36;
constexpr int kProfileWrongSmsCode = 14;
constexpr int kProfileParentBit = 1;
constexpr int kProfileTeacherBit = 2;

bool isProfileMobileNumber(const Value& v) {
    return v.isText() && v.text().size() == 11 &&
           std::all_of(v.text().begin(), v.text().end(), [](char c) { return c >= '0' && c <= '9'; });
}

// {"ssid", "data": {"icon", "sjhm", "nick", "xm", "xbm"}} -> "err" 0; a key left out keeps its
// value. The number changes only through its SMS code, so "sjhm" may only repeat it.
core::Result<Value> updateUser(const Call& call) {
    const Value& data = call.body["data"];
    if (!data.isDictionary()) return badInput("\"data\" must be an object");
    for (const char* key : {"icon", "sjhm", "nick", "xm"})
        if (!data[key].isNothing() && !data[key].isText())
            return badInput(std::string("\"") + key + "\" must be a text");
    const Value& xbm = data["xbm"];
    if (!xbm.isNothing() && !xbm.isText() && !xbm.isNumber()) return badInput("\"xbm\" must be a code");
    Store& store = call.context.store;
    const auto user = store.userByUid(call.uid);
    if (!user) return serverFailure("the session's user is gone");
    if (data["sjhm"].isText() && data["sjhm"].text() != user->sjhm)
        return refusedInput("the number changes with an SMS code only");
    if (data["icon"].isText() && !data["icon"].text().empty() && !store.fileByKey(data["icon"].text()))
        return refusedInput("no such file");
    if (data["nick"].isText() && data["nick"].text().empty()) return refusedInput("an empty nickname");
    if (data["xm"].isText() && data["xm"].text().empty()) return refusedInput("an empty name");
    // Every reader of the contacts, the circle and the chat draws them: no longer than a name.
    const std::size_t mostName = call.context.settings.maxNameBytes;
    if (data["nick"].isText() && data["nick"].text().size() > mostName)
        return refusedInput("too long a nickname");
    if (data["xm"].isText() && data["xm"].text().size() > mostName) return refusedInput("too long a name");
    std::optional<int> gender;
    if (!xbm.isNothing()) {
        const auto code = readId(xbm);
        if (!code || (*code != 1 && *code != 2)) return refusedInput("\"xbm\" must be 1 or 2");
        gender = static_cast<int>(*code);
    }
    auto done = store.transaction([&](foundation::Database& db) -> core::Status {
        for (const char* key : {"icon", "nick", "xm"})
            if (data[key].isText())
                if (auto s = db.run(std::string("UPDATE users SET ") + key + "=? WHERE uid=?",
                                    {data[key].text(), call.uid});
                    !s)
                    return s;
        if (gender)
            if (auto s = db.run("UPDATE users SET xbm=? WHERE uid=?", {*gender, call.uid}); !s) return s;
        return {};
    });
    if (!done) return serverFailure(done.error().message);
    return errOnly(0);
}

// {"ssid", "data": {"topIcon"}} -> "err" 0: the uploaded picture becomes the caller's cover,
// which "/GetUserByUid" and "/blog/lookBlog" then carry.
core::Result<Value> updateUserTopIcon(const Call& call) {
    const Value& topIcon = call.body["data"]["topIcon"];
    if (!topIcon.isText() || topIcon.text().empty())
        return badInput("\"data\".\"topIcon\" must be a file key");
    Store& store = call.context.store;
    if (!store.fileByKey(topIcon.text())) return refusedInput("no such file");
    auto done = store.transaction([&](foundation::Database& db) -> core::Status {
        return db.run("UPDATE users SET topIcon=? WHERE uid=?", {topIcon.text(), call.uid});
    });
    if (!done) return serverFailure(done.error().message);
    return errOnly(0);
}

// Wrong codes for a new number lock the session's user and the number.
std::vector<std::string> phoneLockKeys(const Call& call, const std::string& phone) {
    return {userKey(call), "number " + phone};
}

// {"ssid", "data": {"phone"}} -> "err" 0 and a code in the SMS outbox; 37 for the user's own
// number; 8 the number had a code within a minute, or it or the user is locked by wrong codes;
// 16 it had ten today or the address or the user their share of the hour.
core::Result<Value> sendUpdatePhoneSMS(const Call& call) {
    const Value& phone = call.body["data"]["phone"];
    if (!phone.isText()) return badInput("\"data\".\"phone\" must be a text");
    if (!isProfileMobileNumber(phone)) return refusedInput("not a mobile number");
    const auto user = call.context.store.userByUid(call.uid);
    if (!user) return serverFailure("the session's user is gone");
    if (user->sjhm == phone.text()) return errOnly(kProfileCurrentNumber);
    return errOnly(smsSendingAnswer(call.context.sms.send(
        phone.text(), {call.address, call.uid}, call.context.smsCodes, phoneLockKeys(call, phone.text()))));
}

// {"ssid", "data": {"phone", "smscode"}} -> the number becomes the user's mobile number and
// account. A parent and a teacher may share a number: the teacher of the two then logs in
// with "0" and the number. A wrong code is a miss of the session's user and of the number: a
// run of them locks both, and while either is locked every code is answered 14 unchecked.
core::Result<Value> updateUserPhone(const Call& call) {
    const Value& phone = call.body["data"]["phone"];
    const Value& code = call.body["data"]["smscode"];
    if (!phone.isText() || !code.isText()) return badInput("\"data\" must hold \"phone\" and \"smscode\"");
    Store& store = call.context.store;
    const auto user = store.userByUid(call.uid);
    if (!user) return serverFailure("the session's user is gone");
    if (!(user->utype & (kProfileParentBit | kProfileTeacherBit)))
        return refusedInput("only parents and teachers have numbers");
    if (!isProfileMobileNumber(phone) ||
        call.context.sms.take(phone.text(), code.text(), call.context.smsCodes,
                              phoneLockKeys(call, phone.text())) != SmsOutbox::Checked::Right)
        return errOnly(kProfileWrongSmsCode);
    const std::string number = phone.text();
    auto holders = store.query("SELECT uid, utype FROM users WHERE uid<>? AND (account=? OR sjhm=?)",
                               {call.uid, number, number});
    if (!holders) return serverFailure(holders.error().message);
    int held = 0;
    std::int64_t holderUid = 0;
    for (const auto& row : *holders) {
        held |= static_cast<int>(row["utype"].integerValue());
        holderUid = row["uid"].integerValue();
    }
    int answer = 0;
    std::string account = number;
    std::string holderAccount;
    if (held & user->utype & (kProfileParentBit | kProfileTeacherBit)) return errOnly(kProfileHeldBySameType);
    if (held & kProfileParentBit) {
        answer = kProfileSharedWithParent;
        account = "0" + number;
    } else if (held & kProfileTeacherBit) {
        answer = kProfileSharedWithTeacher;
        holderAccount = "0" + number;
    }
    auto done = store.transaction([&](foundation::Database& db) -> core::Status {
        if (!holderAccount.empty())
            if (auto s = db.run("UPDATE users SET account=? WHERE uid=?", {holderAccount, holderUid}); !s)
                return s;
        return db.run("UPDATE users SET account=?, sjhm=? WHERE uid=?", {account, number, call.uid});
    });
    if (!done) return serverFailure(done.error().message);
    return errOnly(answer);
}

} // namespace

void ProfileRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.postWithSession("/v2/UpdateUser", ResultCodes{}, &updateUser);
    routes.postWithSession("/v2/updateUserTopIcon", ResultCodes{}, &updateUserTopIcon);
    routes.postWithSession("/v2/sendUpdatePhoneSMS", ResultCodes{}, &sendUpdatePhoneSMS);
    routes.postWithSession("/v2/updateUserPhone", ResultCodes{}, &updateUserPhone);
}

} // namespace standin
