// Accounts made from activation codes ("/reg"), the SMS codes of sign-up and reset ("/sms")
// and the password reset ("/find"), with the codes read at the admin interface.

#include "StandinTestSupport.h"
#include "standin/SmsOutbox.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// Both codes start unused, and each works only for its own user type; the student code also fixes
// the new account's name, so whatever account the request gives is not used.
constexpr const char* kNewTeacherCode = "T3HW9PMC5VLA";
constexpr const char* kNewStudentCode = "S7YU2NQ4XKRD";

class StandinSignUp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.start());
        security = s.security();
        admin = s.admin();
    }
    // Builds a "/v2/reg" body the way the client does: the password goes as its MD5 hex, "smscode"
    // is left out only for utype 4, and "relation" and "xm" are added only for utype 1. For
    // example, reg(4, "x", "pw", code) sends only utype, account, password and qcode.
    Answer reg(int utype, const std::string& account, const std::string& password, const std::string& qcode,
               const std::string& smscode = "", const std::string& relation = "",
               const std::string& xm = "") {
        Value body = Value::object({{"utype", utype},
                                    {"account", account},
                                    {"password", crypto::md5Hex(password)},
                                    {"qcode", qcode}});
        if (utype != 4) body.set("smscode", smscode);
        if (utype == 1) {
            body.set("relation", relation);
            body.set("xm", xm);
        }
        return postJson(*security, "/v2/reg", body);
    }

    RunningStandin s;
    std::unique_ptr<httplib::Client> security;
    std::unique_ptr<httplib::Client> admin;
};

TEST_F(StandinSignUp, AStudentsOwnCodeGivesTheStudentNumberAsAccountOnce) {
    EXPECT_TRUE(s.login("202404010001", "secret12").ssid.empty()) << "no account before the sign-up";
    // The account "ignored" shows that a student's account comes from the code; the answer below
    // carries the student number instead.
    const Answer made = reg(4, "ignored", "secret12", kNewStudentCode);
    ASSERT_EQ(made.body["state"], Value(0)) << made.raw;
    EXPECT_EQ(made.body["info"]["account"], Value("202404010001"));
    EXPECT_EQ(made.body["info"]["uid"], Value(10205));
    // The ssid in the answer must already be a live session in the store, not just any string.
    EXPECT_TRUE(s.service.store().sessionUser(made.body["info"]["ssid"].stringValue()));
    EXPECT_FALSE(s.login("202404010001", "secret12").ssid.empty());
    // The code is used up; a registered student's own code refuses a second account.
    EXPECT_EQ(reg(4, "202404010001", "secret12", kNewStudentCode).body["state"], Value(5));
    EXPECT_EQ(reg(4, "202301010001", "secret12", "K9RW2HQ7TNXE").body["state"], Value(12));
    EXPECT_EQ(reg(2, "13811112222", "secret12", kNewStudentCode, "123456").body["state"], Value(5))
        << "a code serves its own user type only";
}

TEST_F(StandinSignUp, ATeacherProvesTheNumberWithTheNewestCode) {
    // No SMS code has been sent to this number yet, so even a six-digit code is refused with 14.
    EXPECT_EQ(reg(2, "13811112222", "secret12", kNewTeacherCode, "123456").body["state"], Value(14));
    // A sign-up code (type 1) for the teacher's own number must be accepted before the code can be
    // read from the admin interface.
    EXPECT_EQ(sms(*security, 1, "13811112222", "13811112222", 2), 0);
    const std::string code = smsCode(*admin, "13811112222");
    ASSERT_EQ(code.size(), 6u);
    // Picks a code that always differs from the sent one: "000000", or "111111" when the sent code
    // is itself "000000". The wrong code gets state 6 and does not use up the right one.
    EXPECT_EQ(reg(2, "13811112222", "secret12", kNewTeacherCode, code == "000000" ? "111111" : "000000")
                  .body["state"],
              Value(6));
    const Answer made = reg(2, "13811112222", "secret12", kNewTeacherCode, code);
    ASSERT_EQ(made.body["state"], Value(0)) << made.raw;
    EXPECT_EQ(made.body["info"]["account"], Value("13811112222"));
    EXPECT_EQ(made.body["info"]["uid"], Value(10004));
    EXPECT_FALSE(s.login("13811112222", "secret12").ssid.empty());
    // The number has an account now.
    EXPECT_EQ(sms(*security, 1, "13811112222", "13811112222", 2), 12);
    // A seeded parent's number is refused in the same way.
    EXPECT_EQ(sms(*security, 1, "13900000001", "13900000001", 1), 12);
}

TEST_F(StandinSignUp, AParentIsMadeAndBoundWithTheRelation) {
    // The parent's SMS code must be sent first, because a utype 1 sign-up always carries
    // "smscode".
    ASSERT_EQ(sms(*security, 1, "13877778888", "13877778888", 1), 0);
    const Answer made =
        reg(1, "13877778888", "secret12", "D58PZVSSMMUF", smsCode(*admin, "13877778888"), "妈妈", "王芳");
    ASSERT_EQ(made.body["state"], Value(0)) << made.raw;
    const auto parent = s.login("13877778888", "secret12");
    ASSERT_FALSE(parent.ssid.empty());
    // The bind is read back through the new parent's own session, so it shows the account was both
    // made and bound.
    const Answer students = postJson(*security, "/v2/get_stu_info", Value::object({{"ssid", parent.ssid}}));
    ASSERT_EQ(students.body["info"]["list"].size(), 1u) << students.raw;
    EXPECT_EQ(students.body["info"]["list"][0]["xm"], Value("赵小敏"));
    EXPECT_EQ(students.body["info"]["list"][0]["relation"], Value("妈妈"));
    // A parent's number is taken: as an account (12), or as another user's mobile number (20).
    ASSERT_EQ(sms(*security, 1, "13866665555", "13866665555", 1), 0);
    // The SMS code "123456" was never sent to this number, yet the answer is 12, not 6: the taken
    // account is reported even before the code is checked.
    EXPECT_EQ(reg(1, "13900000001", "secret12", "3Z7CTYTPJ738", "123456", "爸爸", "刘洋").body["state"],
              Value(12));
}

TEST_F(StandinSignUp, TheResetCodeGoesOnlyToAnAccountsOrAParentsNumber) {
    EXPECT_EQ(sms(*security, 2, "13900000001", "13900000001", 1), 0);
    EXPECT_EQ(smsCode(*admin, "13900000001").size(), 6u);
    // A number with no account and no child gets 2, and no code is sent.
    EXPECT_EQ(sms(*security, 2, "13855554444", "13855554444", 1), 2);
    s.clock.advance(SmsOutbox::kResendAfter); // a number gets one code a minute
    // With utype 4 the account is a student number, and the code may go to a number of that
    // student's parent. The next line shows that another number gets 7.
    EXPECT_EQ(sms(*security, 2, "13900000001", "202301010001", 4), 0) << "a parent of the student";
    EXPECT_EQ(sms(*security, 2, "13900000002", "202301010001", 4), 7);
    // An account unknown to the store gets 10 whatever number is given.
    EXPECT_EQ(sms(*security, 2, "13900000001", "20999999", 4), 10);
    EXPECT_EQ(sms(*security, 2, "13900000001", "202404010001", 4), 10) << "no account yet";
}

TEST_F(StandinSignUp, AResetChangesThePasswordWithTheNumbersCode) {
    ASSERT_EQ(sms(*security, 2, "13900000001", "13900000001", 1), 0);
    const std::string code = smsCode(*admin, "13900000001");
    // The arguments to find are the account, the number and the code. An unknown number gets 2
    // before its code is looked at.
    EXPECT_EQ(find(*security, "13855554444", "13855554444", code), 2);
    EXPECT_EQ(find(*security, "20999999", "13900000001", code), 10);
    // A student account with a number that has no account gets 17, while a number that belongs to
    // someone who is not that student's parent gets 7.
    EXPECT_EQ(find(*security, "202301010001", "13855554444", code), 17);
    EXPECT_EQ(find(*security, "202301010001", "13900000002", code), 7);
    EXPECT_EQ(find(*security, "13900000001", "13900000001", code == "000000" ? "111111" : "000000"), 6);
    // The right code resets the password to "newpass1", as the logins at the end show.
    EXPECT_EQ(find(*security, "13900000001", "13900000001", code), 0);
    EXPECT_EQ(find(*security, "13900000001", "13900000001", code), 6) << "a code is used once";
    EXPECT_TRUE(s.login("13900000001", "parent01").ssid.empty());
    EXPECT_FALSE(s.login("13900000001", "newpass1").ssid.empty());
}

// A seeded student's number passes every rule on a student number (the reset takes 11 to 21
// digits), and a guardian's number proves it.
TEST_F(StandinSignUp, ASeededStudentResetsThePasswordThroughAGuardiansNumber) {
    // 13900000021 is taken as a guardian of the seeded student, so the reset code goes there and
    // not to the student's account.
    ASSERT_EQ(sms(*security, 2, "13900000021", "202301010001", 4), 0);
    EXPECT_EQ(find(*security, "202301010001", "13900000021", smsCode(*admin, "13900000021")), 0);
    EXPECT_TRUE(s.login("202301010001", "stu0101").ssid.empty());
    EXPECT_FALSE(s.login("202301010001", "newpass1").ssid.empty());
}

} // namespace
} // namespace standin::test
