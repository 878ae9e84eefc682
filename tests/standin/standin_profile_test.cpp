// The signed-in user's profile ("/UpdateUser", seen by the person look-ups) and the change
// of mobile number by an SMS code read at the admin interface.

#include "StandinTestSupport.h"
#include "standin/SmsOutbox.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// Header for the admin calls below that force an error on a path, using the kAdminToken constant.
const httplib::Headers kProfileToken{{"X-Admin-Token", kAdminToken}};

// Each test starts its own RunningStandin in SetUp, so the profile and number changes made by one
// test never reach another.
class StandinProfile : public ::testing::Test {
protected:
    void SetUp() override {
        // If start fails, this ASSERT ends SetUp and gtest does not run the test body.
        ASSERT_TRUE(s.start());
        security = s.security();
        admin = s.admin();
    }
    // Wraps the request data in the envelope these calls take: the session id beside a "data"
    // object.
    Answer post(const std::string& ssid, const std::string& path, Value data) {
        return postJson(*security, path, Value::object({{"ssid", ssid}, {"data", std::move(data)}}));
    }
    // Reads the user's own record through the uid look-up and returns only its "data" part. A
    // failed look-up therefore shows up as missing fields in the comparisons.
    Value person(const RunningStandin::Session& session) {
        return post(session.ssid, "/v2/GetUserByUid", Value::object({{"uid", session.uid}})).body["data"];
    }
    // Runs a whole change of number: requests the SMS, reads the code recorded for that phone
    // through the admin client, then submits it. It returns the err of the final call, such as 34,
    // 35 or 36 in the sharing test.
    int changeNumber(const RunningStandin::Session& session, const std::string& phone) {
        EXPECT_EQ(post(session.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", phone}})).body["err"],
                  Value(0));
        const std::string code = smsCode(*admin, phone);
        EXPECT_EQ(code.size(), 6u);
        return post(session.ssid, "/v2/updateUserPhone", Value::object({{"phone", phone}, {"smscode", code}}))
            .body["err"]
            .intValue();
    }

    // Declared first, so it is destroyed last; the two clients go before the service they talk to.
    RunningStandin s;
    std::unique_ptr<httplib::Client> security;
    std::unique_ptr<httplib::Client> admin;
};

TEST_F(StandinProfile, AProfileUpdateChangesWhatItCarriesAndNothingElse) {
    const auto parent = s.login("13900000002", "parent02");
    const Value before = person(parent);
    // The gender is sent as the string "2" and reads back as the number 2.
    ASSERT_EQ(post(parent.ssid, "/v2/UpdateUser", Value::object({{"nick", "悦悦妈"}, {"xbm", "2"}})).body,
              Value::object({{"err", 0}}));
    Value after = person(parent);
    EXPECT_EQ(after["nick"], Value("悦悦妈"));
    EXPECT_EQ(after["xbm"], Value(2));
    EXPECT_EQ(after["xm"], before["xm"]) << "a key left out keeps its value";
    EXPECT_EQ(after["icon"], before["icon"]);
    // The old icon and number are sent back unchanged beside the new name. An unchanged number is
    // accepted, unlike a new one without its code.
    ASSERT_EQ(post(parent.ssid, "/v2/UpdateUser",
                   Value::object({{"icon", before["icon"]}, {"sjhm", before["sjhm"]}, {"xm", "陈小静"}}))
                  .body["err"],
              Value(0));
    // Another user sees the change on the person card.
    const auto teacher = s.login("13800000001", "teach001");
    // GetWantUser is the card another session sees; the nick and name there must show both
    // updates.
    const Value card = post(teacher.ssid, "/v2/GetWantUser", Value::object({{"uid", parent.uid}})).body;
    EXPECT_EQ(card["data"]["info"]["nick"], Value("悦悦妈"));
    EXPECT_EQ(card["data"]["info"]["xm"], Value("陈小静"));

    // Every refusal carries err 90. Status 200 marks a readable update whose value is refused; 400
    // marks a nickname that is a number, or no data at all.
    const struct {
        const char* name;
        Value data;
        int status;
    } refusals[] = {
        {"another number without its code", Value::object({{"sjhm", "13811112222"}}), 200},
        {"a file the server never stored", Value::object({{"icon", "0123456789abcdef01234567"}}), 200},
        {"a gender of 3", Value::object({{"xbm", 3}}), 200},
        {"an empty nickname", Value::object({{"nick", ""}}), 200},
        {"a nickname that is no text", Value::object({{"nick", 5}}), 400},
        {"no data", Value(), 400},
    };
    for (const auto& r : refusals) {
        const Answer a = post(parent.ssid, "/v2/UpdateUser", r.data);
        EXPECT_EQ(a.status, r.status) << r.name;
        EXPECT_EQ(a.body["err"], Value(90)) << r.name;
    }
    // After the refusals the number and gender are still those set earlier, so no refused update
    // was applied in part.
    EXPECT_EQ(person(parent)["sjhm"], before["sjhm"]);
    EXPECT_EQ(person(parent)["xbm"], Value(2));
}

TEST_F(StandinProfile, ANewNumberNeedsItsCodeAndBecomesTheAccount) {
    const auto parent = s.login("13900000002", "parent02");
    // A code for the account's own number is refused with err 37, and no code is recorded for it.
    EXPECT_EQ(post(parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", "13900000002"}})).body,
              Value::object({{"err", 37}}));
    EXPECT_EQ(smsCode(*admin, "13900000002"), "") << "no message to the own number";
    // A seven-digit number is refused as malformed.
    EXPECT_EQ(post(parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", "1390000"}})).body["err"],
              Value(90));
    // Each forced error comes back as the whole body of the next send. The successful send after
    // the loop shows it applies to that one call only.
    for (int err : {8, 16}) {
        ASSERT_EQ(postJson(*admin, "/admin/fault",
                           Value::object({{"path", "/v2/sendUpdatePhoneSMS"}, {"err", err}}), kProfileToken)
                      .body["err"],
                  Value(0));
        EXPECT_EQ(post(parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", "13911112222"}})).body,
                  Value::object({{"err", err}}));
    }

    ASSERT_EQ(
        post(parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", "13911112222"}})).body["err"],
        Value(0));
    const std::string code = smsCode(*admin, "13911112222");
    ASSERT_EQ(code.size(), 6u);
    // The wrong code is 000000 unless that happens to be the real code, in which case it is
    // 111111.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(post(parent.ssid, "/v2/updateUserPhone",
                   Value::object({{"phone", "13911112222"}, {"smscode", wrong}}))
                  .body["err"],
              Value(14));
    // The right code offered for a different number is refused with the same err 14.
    EXPECT_EQ(
        post(parent.ssid, "/v2/updateUserPhone", Value::object({{"phone", "13911113333"}, {"smscode", code}}))
            .body["err"],
        Value(14))
        << "a code proves only the number it was sent to";
    EXPECT_EQ(
        post(parent.ssid, "/v2/updateUserPhone", Value::object({{"phone", "13911112222"}, {"smscode", code}}))
            .body,
        Value::object({{"err", 0}}));
    EXPECT_EQ(
        post(parent.ssid, "/v2/updateUserPhone", Value::object({{"phone", "13911112222"}, {"smscode", code}}))
            .body["err"],
        Value(14))
        << "a code is used once";
    EXPECT_EQ(person(parent)["sjhm"], Value("13911112222"));
    // login gives an empty ssid when it fails. The password is unchanged and now works only with
    // the new number.
    EXPECT_TRUE(s.login("13900000002", "parent02").ssid.empty()) << "the old number no longer logs in";
    EXPECT_FALSE(s.login("13911112222", "parent02").ssid.empty());
}

TEST_F(StandinProfile, AParentAndATeacherMayShareANumber) {
    // A teacher moving to a parent's number logs in with "0" and the number.
    const auto teacher = s.login("13800000002", "teach002");
    // Err 34 does not mean a refusal here: both logins below succeed after it.
    EXPECT_EQ(changeNumber(teacher, "13900000001"), 34);
    EXPECT_FALSE(s.login("013900000001", "teach002").ssid.empty());
    EXPECT_FALSE(s.login("13900000001", "parent01").ssid.empty()) << "the parent keeps the number";

    // A parent moving to a teacher's number takes it; the teacher logs in with "0" before it.
    const auto parent = s.login("13900000002", "parent02");
    // Err 35 also completes the change. This time the parent takes the plain number and the
    // teacher who held it moves to the "0" form.
    EXPECT_EQ(changeNumber(parent, "13800000003"), 35);
    EXPECT_FALSE(s.login("13800000003", "parent02").ssid.empty());
    EXPECT_FALSE(s.login("013800000003", "teach003").ssid.empty());

    // Two parents never share one.
    s.clock.advance(SmsOutbox::kResendAfter); // 13900000001 had a code a moment ago
    // The resend wait matters because changeNumber checks its send with EXPECT, so a held-back
    // resend would fail the test.
    const auto another = s.login("13900000011", "parent11");
    // Err 36 is a refusal, and parent11 keeps the number it had.
    EXPECT_EQ(changeNumber(another, "13900000001"), 36);
    EXPECT_FALSE(s.login("13900000011", "parent11").ssid.empty()) << "a refused change keeps the number";
}

} // namespace
} // namespace standin::test
