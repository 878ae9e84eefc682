#include "standin/SignUpRoutes.h"

#include "platform/foundation/Database.h"
#include "standin/Directory.h"
#include "standin/JsonRoutes.h"
#include "standin/LoginThrottle.h"
#include "standin/RouteContext.h"
#include "standin/Settings.h"
#include "standin/SmsOutbox.h"
#include "standin/Store.h"
#include "standin/Wire.h"

#include <algorithm>

namespace standin {

using foundation::Value;

namespace {

// "/reg" states.
constexpr int kRegCodeInvalid = 5;
constexpr int kRegWrongSmsCode = 6;
constexpr int kRegAccountTaken = 12;
constexpr int kRegNoSmsCode = 14;
constexpr int kRegNumberTaken = 20;
// "/sms" states: type 1 the number has an account; type 2 no account has the number, the
// number is not a parent's of the student, no such student.
constexpr int kSmsNumberTaken = 12;
constexpr int kSmsUnknownNumber = 2;
constexpr int kSmsNotBound = 7;
constexpr int kSmsUnknownAccount = 10;
constexpr int kSmsForSignUp = 1;
constexpr int kSmsForReset = 2;
// "/find" states beyond those of "/sms": a wrong or used code, and a student's parent number
// that no account has.
constexpr int kFindWrongSmsCode = 6;
constexpr int kFindNumberUnknown = 17;

constexpr int kSignUpParent = 1;
constexpr int kSignUpTeacher = 2;
constexpr int kSignUpStudent = 4;

bool isSignUpMobileNumber(const std::string& text) {
    return text.size() == 11 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isSignUpDigest(const Value& v) {
    return v.isText() && v.text().size() == 32 && std::all_of(v.text().begin(), v.text().end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

Value signUpState(int state) {
    return Value::object({{"state", state}});
}

// Wrong SMS codes lock the number they were tried on and the address they came from.
std::vector<std::string> smsLockKeys(const Call& call, const std::string& number) {
    return {"number " + number, addressKey(call)};
}

// Whether an account or a mobile number of some user is the number.
bool numberHeld(Store& store, const std::string& number) {
    return store.exists("SELECT 1 FROM users WHERE account=? OR sjhm=?", {number, number});
}

// The registered student of an account, if any.
std::optional<User> registeredStudent(Store& store, const std::string& account) {
    auto user = store.userByAccount(account);
    if (!user || !(user->utype & kSignUpStudent) || user->passwordHash.empty()) return std::nullopt;
    return user;
}

// Whether the number is the account or mobile number of a guardian of the student.
bool numberOfGuardian(Store& store, std::int64_t student, const std::string& number) {
    return store.exists("SELECT 1 FROM guardians g JOIN users u ON u.uid = g.parentUid "
                        "WHERE g.studentUid=? AND (u.account=? OR u.sjhm=?)",
                        {student, number, number});
}

// Flat {"utype", "account", "password": MD5 hex, "qcode", "smscode"?, "relation"?, "xm"?} -> "state"
// 0 with "info" {"ssid", "account", "uid"}: a student's own code gives the student the account
// of the student number, a teacher's own code gives the teacher the mobile number as account, a
// parent's code makes a new parent bound to its student with the relation; the code is used up.
// Wrong activation codes count into the address's lock of "/bindinfo" (11 while locked), wrong
// SMS codes into the number's and the address's (14 while locked, as for a dead code).
core::Result<Value> reg(const Call& call) {
    const Value& body = call.body;
    const auto utype = readNumber(body["utype"]);
    if (!utype || !body["account"].isText() || !isSignUpDigest(body["password"]) || !body["qcode"].isText())
        return badInput("give \"utype\", \"account\", \"password\" (MD5 hex) and \"qcode\"");
    if (*utype != kSignUpParent && *utype != kSignUpTeacher && *utype != kSignUpStudent)
        return refusedInput("\"utype\" must be 1, 2 or 4");
    const bool parent = *utype == kSignUpParent;
    if (*utype != kSignUpStudent && !body["smscode"].isText()) return badInput("give \"smscode\"");
    if (parent && (!body["relation"].isText() || !body["xm"].isText() || body["xm"].text().empty()))
        return badInput("a parent gives \"relation\" and \"xm\"");
    if (parent && !isRelation(body["relation"].text()))
        return refusedInput("the relation must be a few characters");
    // The name and the relation are stored: no longer than a person's (a character as people
    // see it may stack any number of marks, so the bytes are bounded too).
    const std::size_t mostName = call.context.settings.maxNameBytes;
    if (parent && (body["xm"].text().size() > mostName || body["relation"].text().size() > mostName))
        return refusedInput("too long a name or relation");
    Store& store = call.context.store;
    // Activation codes are guessed here as at "/bindinfo": the same lock of the address.
    LoginThrottle& codes = call.context.codes;
    const std::string address = addressKey(call);
    if (codes.isLocked(address)) return signUpState(LoginThrottle::kLockedState);
    auto code = store.query("SELECT studentUid FROM activationCodes WHERE code=? AND valid=1 AND type=?",
                            {body["qcode"].text(), *utype});
    if (!code) return serverFailure(code.error().message);
    if (code->empty()) {
        codes.failed(address);
        return signUpState(kRegCodeInvalid);
    }
    const std::int64_t person = code->front()["studentUid"].integerValue();
    const auto record = store.userByUid(person);
    if (!record) return serverFailure("the code's person is gone");
    std::string account = body["account"].text();
    if (*utype == kSignUpStudent) {
        // The student's account is the student number, whatever was sent.
        if (!record->passwordHash.empty()) return signUpState(kRegAccountTaken);
        account = record->account;
    } else {
        if (!isSignUpMobileNumber(account)) return refusedInput("the account is a mobile number");
        if (!parent && !record->passwordHash.empty()) return signUpState(kRegAccountTaken);
        if (store.userByAccount(account)) return signUpState(kRegAccountTaken);
        if (numberHeld(store, account)) return signUpState(kRegNumberTaken);
        switch (call.context.sms.take(account, body["smscode"].text(), call.context.smsCodes,
                                      smsLockKeys(call, account))) {
        case SmsOutbox::Checked::Dead:
            return signUpState(kRegNoSmsCode);
        case SmsOutbox::Checked::Wrong:
            return signUpState(kRegWrongSmsCode);
        case SmsOutbox::Checked::Right:
            break;
        }
    }
    const std::string record_ = store.passwordRecord(body["password"].text());
    std::int64_t uid = person;
    auto done = store.transaction([&](foundation::Database& db) -> core::Status {
        if (*utype == kSignUpStudent) {
            if (auto s = db.run("UPDATE users SET passwordHash=? WHERE uid=?", {record_, uid}); !s) return s;
        } else if (*utype == kSignUpTeacher) {
            if (auto s = db.run("UPDATE users SET account=?, sjhm=?, passwordHash=? WHERE uid=?",
                                {account, account, record_, uid});
                !s)
                return s;
        } else {
            auto next = db.query("SELECT COALESCE(MAX(uid), 0) + 1 AS uid FROM users");
            if (!next) return next.error();
            uid = next->front()["uid"].integerValue();
            const std::string& xm = body["xm"].text();
            if (auto s = db.run("INSERT INTO users (uid,account,passwordHash,xm,nick,xbm,sjhm,utype) "
                                "VALUES (?,?,?,?,?,?,?,?)",
                                {uid, account, record_, xm, xm, 1, account, kSignUpParent});
                !s)
                return s;
            if (auto s = db.run("INSERT INTO guardians (parentUid,studentUid,relation) VALUES (?,?,?)",
                                {uid, person, body["relation"].text()});
                !s)
                return s;
        }
        return db.run("UPDATE activationCodes SET valid=0 WHERE code=?", {body["qcode"].text()});
    });
    if (!done) return serverFailure(done.error().message);
    auto ssid = store.createSession(uid, body["password"].text());
    if (!ssid) return serverFailure(ssid.error().message);
    return Value::object(
        {{"state", 0},
         {"info",
          Value::object({{"ssid", *ssid}, {"account", account}, {"uid", static_cast<long long>(uid)}})}});
}

// Flat {"type", "sjhm", "account", "utype"} -> "state" 0 and a new code for the number in the SMS
// outbox. Type 1 (sign-up): 12 an account holds the number. Type 2 (reset): a parent's or a
// teacher's account is the number (2 when none); a student's account is named, and the number must
// be one of its parents' (10 no such student, 7 not a parent's). 8 the number had a code within a
// minute or is locked by wrong codes (as is the address), 16 it had ten today or the address its
// share of the hour.
core::Result<Value> sms(const Call& call) {
    const Value& body = call.body;
    const auto type = readNumber(body["type"]);
    const auto utype = readNumber(body["utype"]);
    if (!type || !utype || !body["sjhm"].isText() || !body["account"].isText())
        return badInput("give \"type\", \"sjhm\", \"account\" and \"utype\"");
    const std::string number = body["sjhm"].text();
    if (!isSignUpMobileNumber(number)) return refusedInput("not a mobile number");
    Store& store = call.context.store;
    if (*type == kSmsForSignUp) {
        if (numberHeld(store, number)) return signUpState(kSmsNumberTaken);
    } else if (*type == kSmsForReset) {
        if (*utype == kSignUpStudent) {
            const auto student = registeredStudent(store, body["account"].text());
            if (!student) return signUpState(kSmsUnknownAccount);
            if (!numberOfGuardian(store, student->uid, number)) return signUpState(kSmsNotBound);
        } else {
            const auto user = store.userByAccount(number);
            if (!user || user->passwordHash.empty()) return signUpState(kSmsUnknownNumber);
        }
    } else {
        return refusedInput("\"type\" must be 1 or 2");
    }
    return signUpState(smsSendingAnswer(call.context.sms.send(
        number, {call.address, std::nullopt}, call.context.smsCodes, smsLockKeys(call, number))));
}

// Flat {"account", "sjhm", "smscode", "password": MD5 hex} -> "state" 0, the account's new
// password, which lifts the lock of wrong passwords, and every session of the account ends
// (whoever held the old password is out, on the long connection too); 2 no account is that number, 10 no such
// student account, 17 no account holds the student's parent number, 7 the number is not a parent's of the
// student, 6 a wrong, used, old or dead code, and every code while the number or the address is locked by
// wrong ones.
core::Result<Value> find(const Call& call) {
    const Value& body = call.body;
    if (!body["account"].isText() || !body["sjhm"].isText() || !body["smscode"].isText() ||
        !isSignUpDigest(body["password"]))
        return badInput("give \"account\", \"sjhm\", \"smscode\" and \"password\" (MD5 hex)");
    Store& store = call.context.store;
    const std::string account = body["account"].text();
    const std::string number = body["sjhm"].text();
    const auto user = store.userByAccount(account);
    if (!user || user->passwordHash.empty())
        return signUpState(isSignUpMobileNumber(account) ? kSmsUnknownNumber : kSmsUnknownAccount);
    if (user->utype & kSignUpStudent) {
        if (!numberHeld(store, number)) return signUpState(kFindNumberUnknown);
        if (!numberOfGuardian(store, user->uid, number)) return signUpState(kSmsNotBound);
    } else if (number != user->account && number != user->sjhm) {
        return signUpState(kSmsNotBound);
    }
    if (call.context.sms.take(number, body["smscode"].text(), call.context.smsCodes,
                              smsLockKeys(call, number)) != SmsOutbox::Checked::Right)
        return signUpState(kFindWrongSmsCode);
    auto ended = store.changePassword(user->uid, {}, body["password"].text());
    if (!ended) return serverFailure(ended.error().message);
    // Who resets has mostly just mistyped the old password: the new one logs in at once.
    call.context.passwords.succeeded(user->account);
    if (LongConnectionAdmin* socket = call.context.socket)
        for (const auto& ssid : *ended)
            socket->sessionEnded(ssid);
    return signUpState(0);
}

} // namespace

void SignUpRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.post("/v2/reg", ResultCodes{"state"}, &reg);
    routes.post("/v2/sms", ResultCodes{"state"}, &sms);
    routes.post("/v2/find", ResultCodes{"state"}, &find);
}

} // namespace standin
