// The stand-in as a trusted service: what a guesser, a flooder or a thief tries against the doors
// of the sign-up, the reset, the change of number and the circle, each row on a stand-in of its
// own (the locks are per address, and every test comes from loopback). Time runs on the
// stand-in's test clock: a minute, ten minutes or a day pass without waiting.

#include "StandinTestSupport.h"
#include "long_connection_fixture.h"
#include "standin/LoginThrottle.h"
#include "standin/RateLimit.h"
#include "standin/SmsOutbox.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace standin::test {
namespace {

using foundation::Value;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Header for the admin routes; only the expiry row sends it, when it asks /admin/expireSession to
// end a user's sessions.
const httplib::Headers kTrustedAdmin{{"X-Admin-Token", kAdminToken}};
// The lock's run of misses and its length, as the test settings leave them.
constexpr int kTrustedMisses = 5;
// The rows count wrong tries by kTrustedMisses and move the clock by this span to end a lock, so
// both must match the lock settings that testSettings leaves, or the rows will lock too early, too
// late, or never.
constexpr seconds kTrustedLockTime{300};

// A stand-in of the row's own whose long connection speaks the fixture client's pass phrase.
struct Trusted {
    explicit Trusted(const std::function<void(Settings&)>& tweak = {}) : s(settings(dir.path, tweak)) {
        started = static_cast<bool>(s.start());
        if (!started) return;
        // The three clients are made only after a successful start: security for the account
        // routes, http for the circle, admin for reading SMS codes and ending sessions.
        security = s.security();
        http = s.http();
        admin = s.admin();
    }
    // Builds the test settings, then sets the fixture client's pass phrase so lc_test::Client can
    // speak on the long connection, and applies the row's tweak last, so a row can override
    // either.
    static Settings settings(const std::string& path, const std::function<void(Settings&)>& tweak) {
        Settings settings = testSettings(path);
        settings.socketPassPhrase = lc_test::kPassPhrase;
        if (tweak) tweak(settings);
        return settings;
    }

    // Gives a six-digit code that always differs from the one passed in: "000000" becomes
    // "111111", and any other code becomes "000000".
    static std::string wrong(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
    // Wraps the payload in the {"ssid", "data"} envelope that the session routes expect, and
    // returns the whole answer so that callers can read "err", "data" or the raw text.
    Answer withSession(httplib::Client& client, const std::string& ssid, const std::string& path,
                       Value data) {
        return postJson(client, path, Value::object({{"ssid", ssid}, {"data", std::move(data)}}));
    }
    // Only the "err" field of the answer counts here; 0 means taken. The codes the rows expect
    // include 6, 8, 14, 16, 30 and 90.
    int err(httplib::Client& client, const std::string& ssid, const std::string& path, Value data) {
        return withSession(client, ssid, path, std::move(data)).body["err"].intValue();
    }
    // A login counts as successful only when it yields a non-empty ssid; a wrong password, a
    // locked account and an unknown account all read as false.
    bool logsIn(const std::string& account, const std::string& password) {
        return !s.login(account, password).ssid.empty();
    }
    Answer uploadAnswer(const std::string& ssid, const std::string& location, const std::string& bytes) {
        return toAnswer(
            s.files()->Post("/upload", basic(ssid), uploadForm(ssid, location, bytes, "upload.png")));
    }
    // Returns the stored key. The rows treat an empty string as a refused upload.
    std::string upload(const std::string& ssid, const std::string& location, const std::string& bytes) {
        return uploadAnswer(ssid, location, bytes).body["key"].stringValue();
    }
    std::int64_t count(const std::string& sql, std::vector<foundation::Value> args = {}) {
        return s.service.store().query(sql, std::move(args))->front()["n"].integerValue();
    }

    // A user online on the long connection, for the pushes.
    struct Online {
        // The user's uid, account, password and ssid; lc_test uses them to make requests and to
        // open pushed payloads.
        lc_test::TestUser user;
        // The user's own long-connection client, held by unique_ptr so that an Online can be moved
        // out of online().
        std::unique_ptr<lc_test::Client> link;
    };
    Online online(const std::string& account, const std::string& password) {
        const auto session = s.login(account, password);
        Online o{
            {session.uid, account, password, session.ssid},
            std::make_unique<lc_test::Client>(loop, static_cast<std::uint16_t>(s.service.ports().socket))};
        o.link->logIn(session.ssid);
        return o;
    }
    // What reaches the user next, after all that was pushed before: a pull asked for now is
    // answered behind any push already on its way.
    static Value nextOrPullAnswer(Online& o) {
        // Code 201 is a pull for destType 0. Its answer comes after every push already queued, so
        // a 201 read here means no push was waiting.
        o.link->send(lc_test::Client::request(201, o.user, Value::object({{"destType", 0}})));
        return o.link->next();
    }

    // Declared first so its path exists before s is built from it (see the constructor).
    TempDir dir;
    RunningStandin s;
    bool started = false;
    std::unique_ptr<httplib::Client> security, http, admin;
    // The one run loop that drives every Online link of the row.
    core::RunLoop loop;
};

struct TrustedRow {
    const char* name;
    std::function<void(Trusted&)> check;
    // Settings of the row's stand-in other than the tests' (small bounds).
    std::function<void(Settings&)> settings = {};
};

// Builds a new Trusted for each row, so its directory, clock, locks and counters never carry over
// to the next row. That matters because every request comes from loopback and the address locks
// would otherwise pile up. SCOPED_TRACE tags failures with the row's name. A failed start returns
// from the whole run, so later rows do not run.
void runTrustedRows(const std::vector<TrustedRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Trusted t(row.settings);
        ASSERT_TRUE(t.started);
        row.check(t);
    }
}

// SMS codes: sent within bounds, single-use, short-lived, dead after five wrong tries, and
// guessed only as fast as the locks of the number, the address and the user let a guesser.
TEST(StandinAsATrustedService, SmsCodesCannotBeGuessedOrFlooded) {
    // In these rows find answers 6 for a refused code and 0 for a reset, and the reset sets the
    // password to "newpass1". sms answers 0 when it sends, 8 when it must not send yet, and 16
    // when a bound is full.
    runTrustedRows({
        {"a reset code dies at its fifth wrong try, though the misses are too slow to lock the number",
         [](Trusted& t) {
             const std::string phone = "13900000002";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string code = smsCode(*t.admin, phone);
             // Four wrong tries, one short of the run that would lock the number, so each is
             // refused as a wrong code only.
             for (int i = 0; i < kTrustedMisses - 1; ++i)
                 EXPECT_EQ(find(*t.security, phone, phone, Trusted::wrong(code)), 6);
             t.s.clock.advance(kTrustedLockTime); // the run of misses is forgotten, the code lives on
             // The fifth wrong try on this one code. The number's run of misses has restarted, so
             // this try does not lock the number, but it does end the code.
             EXPECT_EQ(find(*t.security, phone, phone, Trusted::wrong(code)), 6);
             EXPECT_EQ(find(*t.security, phone, phone, code), 6)
                 << "the right code, after its fifth wrong try";
             // A fresh code can be sent at once, which shows that no lock of the number was set.
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0) << "the number is not locked";
             EXPECT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone)), 0);
             // The reset through the new code took effect.
             EXPECT_TRUE(t.logsIn(phone, "newpass1"));
         }},
        {"wrong codes lock the number, whichever code they were tried on; the lock sends no code "
         "and lasts its time, however often it is tried",
         [](Trusted& t) {
             const std::string phone = "13900000002";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             // Three misses on the first code. smsCode is read again on each turn, but it gives
             // the same code, since no new one was sent.
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(find(*t.security, phone, phone, Trusted::wrong(smsCode(*t.admin, phone))), 6);
             // Waits out the resend gap so a second code can be sent. The three misses still count
             // toward the number's run.
             t.s.clock.advance(SmsOutbox::kResendAfter);
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string code = smsCode(*t.admin, phone);
             // Misses four and five, on the new code. The run reaches kTrustedMisses across two
             // codes and locks the number.
             for (int i = 3; i < kTrustedMisses; ++i)
                 EXPECT_EQ(find(*t.security, phone, phone, Trusted::wrong(code)), 6);
             // The code had two wrong tries: only the lock refuses it.
             EXPECT_EQ(find(*t.security, phone, phone, code), 6)
                 << "the right code while the number is locked";
             t.s.clock.advance(SmsOutbox::kResendAfter);
             EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 8) << "no code the lock would refuse: try later";
             EXPECT_EQ(smsCode(*t.admin, phone), code);
             // The lock began at the fifth miss; the clock now stands kResendAfter plus (300 −
             // kResendAfter − 30) seconds later, that is 270 of the lock's 300 seconds.
             t.s.clock.advance(kTrustedLockTime - SmsOutbox::kResendAfter - seconds(30));
             EXPECT_EQ(find(*t.security, phone, phone, code), 6) << "before the lock runs out";
             // The refused right code did not reset the password, so the seeded one still works.
             EXPECT_TRUE(t.logsIn(phone, "parent02"));
             // Now exactly 300 seconds after the locking miss. The code, with only two wrong tries
             // and still within its lifetime, works.
             t.s.clock.advance(seconds(30));
             EXPECT_EQ(find(*t.security, phone, phone, code), 0)
                 << "the tries during the lock did not lengthen it";
             EXPECT_TRUE(t.logsIn(phone, "newpass1"));
         }},
        {"only the newest code of a number counts",
         [](Trusted& t) {
             const std::string phone = "13900000003";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string older = smsCode(*t.admin, phone);
             std::string newer = older;
             // Two codes alike (one in a million) would tell nothing: ask again.
             for (int i = 0; i < 3 && newer == older; ++i) {
                 t.s.clock.advance(SmsOutbox::kResendAfter);
                 ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
                 newer = smsCode(*t.admin, phone);
             }
             ASSERT_NE(newer, older);
             // The older code is refused though it was never tried or expired: sending a new code
             // replaced it.
             EXPECT_EQ(find(*t.security, phone, phone, older), 6);
             EXPECT_EQ(find(*t.security, phone, phone, newer), 0);
         }},
        {"a reset code lives ten minutes and serves once",
         [](Trusted& t) {
             const std::string phone = "13800000002";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 2), 0);
             const std::string old = smsCode(*t.admin, phone);
             // Moves the clock by exactly the lifetime, which is enough to end the code.
             t.s.clock.advance(SmsOutbox::kLifetime);
             EXPECT_EQ(find(*t.security, phone, phone, old), 6);
             EXPECT_EQ(smsCode(*t.admin, phone), "") << "the outbox has no code to use";
             // After expiry the number may be sent a new code at once.
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 2), 0);
             const std::string code = smsCode(*t.admin, phone);
             EXPECT_EQ(find(*t.security, phone, phone, code), 0);
             EXPECT_EQ(find(*t.security, phone, phone, code, "another1"), 6);
             EXPECT_TRUE(t.logsIn(phone, "newpass1"));
         }},
        {"wrong codes spread over numbers lock the address they come from (at its count, five here)",
         [](Trusted& t) {
             // The row's settings put the address lock at five misses. Five other numbers each
             // take one miss, which stays under each number's own lock but together reaches the
             // address's count.
             const std::string phone = "13900000013";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string code = smsCode(*t.admin, phone);
             for (const char* other :
                  {"13800000001", "13800000002", "13800000003", "13900000011", "13900000012"}) {
                 ASSERT_EQ(sms(*t.security, 2, other, other, 1), 0);
                 EXPECT_EQ(find(*t.security, other, other, Trusted::wrong(smsCode(*t.admin, other))), 6);
             }
             // The right code of a number that was never missed is refused: the lock is on the
             // address, not the number.
             EXPECT_EQ(find(*t.security, phone, phone, code), 6);
             EXPECT_TRUE(t.logsIn(phone, "parent13"));
             // A number with no code yet is refused a send (8) from the locked address.
             EXPECT_EQ(sms(*t.security, 2, "13900000014", "13900000014", 1), 8)
                 << "nor is a code sent for it";
         },
         [](Settings& s) { s.smsCodeAddressMaxFailures = 5; }},
        {"wrong codes of a new number lock the user and the number; the number's owner is untouched",
         [](Trusted& t) {
             // A parent guesses the code of a teacher's number.
             const auto parent = t.s.login("13900000011", "parent11");
             // A number already held by a teacher account; the row's assertions below show that
             // the parent's guesses do not take it from her.
             const std::string taken = "13800000003";
             // The change-of-number road answers 14 to a wrong code, and to any code under lock,
             // where the reset road answers 6.
             auto change = [&](const std::string& ssid, const std::string& phone, const std::string& code) {
                 return t.err(*t.security, ssid, "/v2/updateUserPhone",
                              Value::object({{"phone", phone}, {"smscode", code}}));
             };
             ASSERT_EQ(
                 t.err(*t.security, parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", taken}})),
                 0);
             const std::string code = smsCode(*t.admin, taken);
             // Five misses reach the run that locks both the user who guessed and the number
             // guessed at.
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_EQ(change(parent.ssid, taken, Trusted::wrong(code)), 14);
             EXPECT_EQ(change(parent.ssid, taken, code), 14) << "the right code, too late";
             EXPECT_TRUE(t.logsIn(taken, "teach003")) << "the teacher keeps her number";
             EXPECT_TRUE(t.logsIn("13900000011", "parent11"));
             // The parent is locked for another number, and the number for another user: no
             // code is sent to either.
             t.s.clock.advance(SmsOutbox::kResendAfter);
             const std::string own = "13911110000";
             auto ask = [&](const std::string& ssid, const std::string& phone) {
                 return t.err(*t.security, ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", phone}}));
             };
             EXPECT_EQ(ask(parent.ssid, own), 8);
             EXPECT_EQ(smsCode(*t.admin, own), "");
             const auto other = t.s.login("13900000012", "parent12");
             // Another user asking for the guessed number is refused too, so the number carries
             // its own lock.
             EXPECT_EQ(ask(other.ssid, taken), 8);
             // After the lock's length the parent can both ask for and use a code, which shows the
             // user's lock has ended.
             t.s.clock.advance(kTrustedLockTime);
             ASSERT_EQ(ask(parent.ssid, own), 0);
             EXPECT_EQ(change(parent.ssid, own, smsCode(*t.admin, own)), 0) << "the lock has run out";
         }},
        {"a sign-up's wrong codes count into the same locks",
         [](Trusted& t) {
             // The sign-up road answers 6 to a wrong code and 14 once the locks refuse it, the
             // same misses feeding the number's lock.
             const std::string phone = "13811112222";
             auto reg = [&](const std::string& code) {
                 return postJson(*t.security, "/v2/reg",
                                 Value::object({{"utype", 2},
                                                {"account", phone},
                                                {"password", crypto::md5Hex("secret12")},
                                                {"qcode", "T3HW9PMC5VLA"},
                                                {"smscode", code}}))
                     .body["state"]
                     .intValue();
             };
             ASSERT_EQ(sms(*t.security, 1, phone, phone, 2), 0);
             const std::string code = smsCode(*t.admin, phone);
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_EQ(reg(Trusted::wrong(code)), 6);
             EXPECT_EQ(reg(code), 14);
             // The refused sign-up created no account for the number.
             EXPECT_FALSE(t.logsIn(phone, "secret12"));
         }},
        {"a number gets one code a minute and ten a day",
         [](Trusted& t) {
             // Each send after the first is spaced by exactly kResendAfter, so only the daily
             // bound can refuse; 8 marks "too soon" and 16 marks "too many today".
             const std::string phone = "13900000001";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string first = smsCode(*t.admin, phone);
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 8) << "within the minute";
             EXPECT_EQ(smsCode(*t.admin, phone), first) << "a refused send leaves the code as it was";
             // With sent starting at 1 for the first code above, this loop brings the day's total
             // to kMostPerNumberADay.
             for (std::size_t sent = 1; sent < SmsOutbox::kMostPerNumberADay; ++sent) {
                 t.s.clock.advance(SmsOutbox::kResendAfter);
                 ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0) << sent;
             }
             t.s.clock.advance(SmsOutbox::kResendAfter);
             EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 16) << "the eleventh of the day";
             // The change-of-number road shares the same per-number count, so a teacher's request
             // for this number is refused with 16 as well.
             EXPECT_EQ(t.err(*t.security, t.s.login("13800000001", "teach001").ssid, "/v2/sendUpdatePhoneSMS",
                             Value::object({{"phone", phone}})),
                       16)
                 << "whichever road asks";
             // A full day later the number's count starts again.
             t.s.clock.advance(hours(24));
             EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
         }},
        {"a session's user and an address have their share of the hour",
         [](Trusted& t) {
             // Each ask targets a different number, 13811111000 + i, so no per-number bound can
             // refuse it; only the user's hourly share does.
             const auto teacher = t.s.login("13800000001", "teach001");
             auto ask = [&](int i) {
                 return t.err(*t.security, teacher.ssid, "/v2/sendUpdatePhoneSMS",
                              Value::object({{"phone", "1381111" + std::to_string(1000 + i)}}));
             };
             for (std::size_t i = 0; i < SmsOutbox::kMostPerUserAnHour; ++i)
                 ASSERT_EQ(ask(static_cast<int>(i)), 0) << i;
             EXPECT_EQ(ask(99), 16);
             // The address has sent as many; the sign-up's codes fill its share.
             for (std::size_t i = SmsOutbox::kMostPerUserAnHour; i < SmsOutbox::kMostPerAddressAnHour; ++i) {
                 const std::string phone = "1382222" + std::to_string(1000 + i);
                 ASSERT_EQ(sms(*t.security, 1, phone, phone, 2), 0) << i;
             }
             EXPECT_EQ(sms(*t.security, 1, "13833330000", "13833330000", 2), 16);
             // After an hour both the address's and the user's shares open again.
             t.s.clock.advance(hours(1));
             EXPECT_EQ(sms(*t.security, 1, "13833330000", "13833330000", 2), 0);
             EXPECT_EQ(ask(99), 0);
         }},
        {"a sign-up's wrong activation codes lock the address as the look-up's do",
         [](Trusted& t) {
             // Sign-ups of type 4 with made-up activation codes: each is refused with state 5, and
             // five of them lock the address.
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_EQ(postJson(*t.security, "/v2/reg",
                                    Value::object({{"utype", 4},
                                                   {"account", "x"},
                                                   {"password", crypto::md5Hex("secret12")},
                                                   {"qcode", "GUESS000000" + std::to_string(i)}}))
                               .body["state"],
                           Value(5));
             // Once the address is locked, a look-up on /v2/bindinfo is answered with the lock's
             // state instead of a result.
             EXPECT_EQ(postJson(*t.security, "/v2/bindinfo",
                                Value::object({{"type", 4}, {"qcode", "S7YU2NQ4XKRD"}}))
                           .body["state"],
                       Value(LoginThrottle::kLockedState));
         }},
    });
}

// Who resets has mostly just mistyped the password: the reset lifts the lock of wrong
// passwords, and the new password logs in at once.
TEST(StandinAsATrustedService, AResetLiftsTheLockOfWrongPasswords) {
    // The login lock here comes from wrong passwords on the account; the reset by SMS code is the
    // only step between the lock and the successful login.
    runTrustedRows({
        {"five wrong passwords, a reset, the new password",
         [](Trusted& t) {
             const std::string phone = "13900000001";
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_FALSE(t.logsIn(phone, "mistyped"));
             // The right password is refused too, which shows that the lock, not the password, is
             // what refuses.
             EXPECT_FALSE(t.logsIn(phone, "parent01")) << "locked";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             // The reset goes through on the locked account, and the next line shows the new
             // password works at once, with no wait for the lock to run out.
             ASSERT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone), "newpass1"), 0);
             EXPECT_TRUE(t.logsIn(phone, "newpass1"));
         }},
    });
}

// A reset or an admin's expiry ends sessions at once, on the long connection too.
TEST(StandinAsATrustedService, AnEndedSessionIsOverEverywhereAtOnce) {
    runTrustedRows({
        {"a reset by SMS code ends the sessions of whoever held the old password",
         [](Trusted& t) {
             // The user goes online on the long connection before the reset, so the ending of the
             // session has to reach an open link.
             const std::string phone = "13900000014";
             auto thief = t.online(phone, "parent14");
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             ASSERT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone)), 0);
             // The first thing the link receives after the reset is a push with code 444 and err
             // 30, sent without any request from the client.
             const Value told = thief.link->next();
             EXPECT_EQ(told["code"], Value(444));
             EXPECT_EQ(told["err"], Value(30)) << "the long connection hears it unasked";
             // The old ssid is refused over HTTP too, with the same err 30.
             EXPECT_EQ(t.err(*t.security, thief.user.ssid, "/v2/GetUserByUid",
                             Value::object({{"uid", thief.user.id}})),
                       30);
             // The long connection has dropped the user from its online list.
             EXPECT_TRUE(t.s.service.longConnection()->onlineUsers().empty());
         }},
        {"an admin's expiry is told on the long connection at once",
         [](Trusted& t) {
             // The parent is online before the expiry, so the push has an open link to reach.
             auto parent = t.online("13900000001", "parent01");
             // The route answers with the number of sessions it ended, one here.
             ASSERT_EQ(postJson(*t.admin, "/admin/expireSession", Value::object({{"uid", parent.user.id}}),
                                kTrustedAdmin)
                           .body["expired"],
                       Value(1));
             const Value told = parent.link->next();
             EXPECT_EQ(told["code"], Value(444));
             EXPECT_EQ(told["err"], Value(30));
             // The client logs in again and authenticates on the same connection.
             parent.link->logIn(t.s.login("13900000001", "parent01").ssid);
             EXPECT_EQ(t.s.service.longConnection()->onlineUsers(),
                       std::vector<std::int64_t>{parent.user.id});
         }},
    });
}

// The circle takes what its screens send, at a person's pace, and tells the users online whom
// an addition concerns.
TEST(StandinAsATrustedService, TheCircleTakesWhatItsScreensSend) {
    // The eight-byte PNG signature alone, which the uploads below accept as a picture.
    const std::string png("\x89PNG\r\n\x1A\n", 8);
    runTrustedRows({
        {"a post carries nine of the poster's own pictures and 240 characters at most",
         [&](Trusted& t) {
             const auto parent = t.s.login("13900000001", "parent01");
             const auto teacher = t.s.login("13800000001", "teach001");
             std::vector<Value> own;
             // Ten circle pictures of the poster's own, one more than a post may carry.
             for (int i = 0; i < 10; ++i)
                 own.emplace_back(t.upload(parent.ssid, "circle", png));
             // A picture the teacher owns, stored under "chat", that the parent will try to
             // attach.
             const std::string anothers = t.upload(teacher.ssid, "chat", png);
             // An AMR header and padding, stored under "audio", to show that a post takes pictures
             // only.
             const std::string voice = t.upload(parent.ssid, "audio", "#!AMR\n" + std::string(32, '\x3C'));
             auto publish = [&](std::vector<Value> files, const std::string& content) {
                 return t.err(*t.http, parent.ssid, "/v2.2/blog/publishBlog",
                              Value::object({{"range", Value::array({1})},
                                             {"content", content},
                                             {"files", Value(std::move(files))},
                                             {"hash", "h"}}));
             };
             // The first nine of the parent's own pictures, the most a post may carry.
             const std::vector<Value> nine(own.begin(), own.begin() + 9);
             // 239 characters and an emoji of two UTF-16 units: what the compose page lets through.
             const std::string longest = repeated("字", 239) + "\xF0\x9F\x98\x80";
             // 240 characters as people see them, each a letter under a stack of acute accents
             // (two bytes each): 16,080 bytes with 33, 19,680 with 40.
             auto heavy = [](int marks) { return repeated("a" + repeated("\xCC\x81", marks), 240); };
             const struct {
                 const char* name;
                 std::vector<Value> files;
                 std::string content;
                 int err;
             } posts[] = {
                 {"ten pictures", own, "", 90},
                 {"another user's chat picture", {Value(anothers)}, "", 90},
                 {"a voice file", {Value(voice)}, "", 90},
                 {"241 characters", {}, longest + "字", 90},
                 {"240 characters of a letter and 40 combining marks each", {}, heavy(40), 90},
                 {"nine pictures", nine, "", 0},
                 {"240 characters", {}, longest, 0},
                 {"240 characters of a letter and 33 combining marks each", {}, heavy(33), 0},
             };
             for (const auto& p : posts)
                 EXPECT_EQ(publish(p.files, p.content), p.err) << p.name;
             // Uid 10101 is read here as the parent's, whose posts are counted.
             EXPECT_EQ(t.s.service.store().query("SELECT id FROM posts WHERE uid = 10101")->size(), 4u)
                 << "the seeded post and the three taken";
             EXPECT_EQ(t.err(*t.http, parent.ssid, "/v2/blog/CommentBlog",
                             Value::object({{"postId", 1}, {"content", heavy(40)}, {"hash", "h"}})),
                       90)
                 << "a comment is bounded alike";
         },
         [](Settings& s) { s.maxJsonBodyBytes = 64 * 1024; }},
        {"a user's posts and comments are bounded per minute",
         [](Trusted& t) {
             // The row counts posts and comments separately: five of each are taken, and the sixth
             // of each is refused.
             const auto parent = t.s.login("13900000001", "parent01");
             auto comment = [&](const std::string& content) {
                 return t.err(*t.http, parent.ssid, "/v2/blog/CommentBlog",
                              Value::object({{"postId", 1}, {"content", content}, {"hash", "h"}}));
             };
             auto post = [&] {
                 return t.err(*t.http, parent.ssid, "/v2.2/blog/publishBlog",
                              Value::object({{"range", Value::array({1, 2, 4})},
                                             {"content", "又一条"},
                                             {"files", Value::array({})},
                                             {"hash", "h"}}));
             };
             // A comment of 241 characters is refused before the rate loop starts.
             EXPECT_EQ(comment(repeated("字", 241)), 90);
             for (int i = 0; i < 5; ++i) {
                 ASSERT_EQ(comment("收到"), 0) << i;
                 ASSERT_EQ(post(), 0) << i;
             }
             // Refusals for the rate use the same err 90 as refusals for size or content.
             EXPECT_EQ(comment("收到"), 90);
             EXPECT_EQ(post(), 90);
             // A minute later posting is open again.
             t.s.clock.advance(minutes(1));
             EXPECT_EQ(post(), 0);
         }},
        {"a teacher's post for parents reaches the parents online, not the students nor herself",
         [](Trusted& t) {
             // Three users online at once on the row's shared loop, so each push lands on its own
             // link.
             auto parent = t.online("13900000001", "parent01");
             auto student = t.online("202301010001", "stu0101");
             auto teacher = t.online("13800000002", "teach002");
             const Answer made = t.withSession(*t.http, teacher.user.ssid, "/v2.2/blog/publishBlog",
                                               Value::object({{"range", Value::array({1})},
                                                              {"content", "明天放假"},
                                                              {"files", Value::array({})},
                                                              {"hash", "h"}}));
             // The raw answer is printed if the post is refused, since the checks below need its
             // postId.
             ASSERT_EQ(made.body["err"], Value(0)) << made.raw;
             // Range [1] is the parents: the parent's link gets a push with code 605, and its
             // opened payload names type 1.
             const Value news = parent.link->next();
             EXPECT_EQ(news["code"], Value(605));
             EXPECT_EQ(lc_test::openPayload(news["data"], parent.user),
                       Value::array({Value::object({{"type", 1}})}));
             // The student's and the teacher's first answers are the pull's 201, so no push
             // reached either of them.
             EXPECT_EQ(Trusted::nextOrPullAnswer(student)["code"], Value(201));
             EXPECT_EQ(Trusted::nextOrPullAnswer(teacher)["code"], Value(201));

             // The parent's comment and praise are news for the poster, which lights no dot.
             const Value postId = made.body["data"]["postId"];
             ASSERT_EQ(t.err(*t.http, parent.user.ssid, "/v2/blog/CommentBlog",
                             Value::object({{"postId", postId}, {"content", "收到"}, {"hash", "h"}})),
                       0);
             // The same praise twice; only the first one counts as news.
             for (int time = 0; time < 2; ++time)
                 ASSERT_EQ(t.err(*t.http, parent.user.ssid, "/v2/blog/praise",
                                 Value::object({{"postId", postId}, {"status", "true"}})),
                           0);
             // The teacher hears exactly two type-2 pushes, one for the comment and one for the
             // first praise.
             for (int heard = 0; heard < 2; ++heard) {
                 const Value reaction = teacher.link->next();
                 EXPECT_EQ(reaction["code"], Value(605));
                 EXPECT_EQ(lc_test::openPayload(reaction["data"], teacher.user),
                           Value::array({Value::object({{"type", 2}})}));
             }
             // A pull right after finds nothing queued ahead of it, so the second praise pushed
             // nothing.
             EXPECT_EQ(Trusted::nextOrPullAnswer(teacher)["code"], Value(201))
                 << "a repeated praise is no news";
             EXPECT_EQ(Trusted::nextOrPullAnswer(parent)["code"], Value(201)) << "nor the parent's own";
         }},
    });
}

// No one account fills the service's store, which every user's messages need: each user's
// uploads, chat messages, feedback and friend requests are bounded in time, and what is refused
// is neither acknowledged nor stored. The rows set the bounds small.
TEST(StandinAsATrustedService, NoOneUserFillsTheStore) {
    runTrustedRows({
        {"uploads are bounded in bytes a day, whatever their place",
         [](Trusted& t) {
             // The picture and the voice are each 8 + 4992 = 6 + 4994 = 5,000 bytes, so three
             // files fill the 15,000-byte daily bound exactly.
             const std::string picture = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(4992, 'p');
             const std::string voice = "#!AMR\n" + std::string(4994, '\x3C');
             const std::string tiny = std::string("\x89PNG\r\n\x1A\n", 8);
             const auto parent = t.s.login("13900000001", "parent01");
             auto stored = [&] {
                 return t.count("SELECT COUNT(*) AS n FROM files WHERE ownerUid = ?", {Value(parent.uid)});
             };
             // The files table is counted before and after, to prove that the refused upload wrote
             // nothing.
             const auto before = stored();
             for (const char* place : {"head", "circle", "chat"})
                 EXPECT_NE(t.upload(parent.ssid, place, picture), "") << place;
             // The fourth 5,000-byte file would bring the day to 20,000, so it is refused (90),
             // whatever its place.
             const Answer over = t.uploadAnswer(parent.ssid, "audio", voice);
             EXPECT_EQ(over.body["state"], Value(90)) << over.raw;
             EXPECT_FALSE(over.body.contains("key"));
             EXPECT_EQ(stored(), before + 3) << "nothing past the bound is written";
             const auto teacher = t.s.login("13800000001", "teach001");
             // The teacher's count starts from zero: one 5,000-byte picture, then tiny files.
             EXPECT_NE(t.upload(teacher.ssid, "chat", picture), "") << "another user's bound is their own";
             for (int i = 0; i < 2; ++i)
                 EXPECT_NE(t.upload(teacher.ssid, "chat", tiny), "") << i;
             // The bound refuses the third tiny file but takes two, so 5,000 + 2b ≤ 15,000 < 5,000
             // + 3b, where b is what each tiny file counts as: more than 3,333 bytes and at most
             // 5,000.
             EXPECT_EQ(t.upload(teacher.ssid, "chat", tiny), "")
                 << "a tiny file counts as a block of the disk";
             // After a day the parent's bound opens again, and the refused voice goes through.
             t.s.clock.advance(hours(24));
             EXPECT_NE(t.upload(parent.ssid, "audio", voice), "");
         },
         [](Settings& s) { s.uploadBytesPerUserADay = 15000; }},
        {"chat messages are bounded a minute: past it the sender is refused and nothing is stored",
         [](Trusted& t) {
             auto parent = t.online("13900000001", "parent01");
             // Sends a chat request with code 200 and reads the link until the answer with code
             // 200 comes back, skipping any pushes in between. Returns its err: -1 for taken, 1
             // for refused, and 0 if no such answer comes.
             auto send = [&](const std::string& hash) {
                 parent.link->send(lc_test::Client::request(
                     200, parent.user,
                     Value::object(
                         {{"destId", 10001}, {"destType", 0}, {"content", "明天见"}, {"hash", hash}})));
                 for (Value answer = parent.link->next(); !answer.isNothing(); answer = parent.link->next())
                     if (answer["code"] == Value(200)) return answer["err"].intValue();
                 return 0;
             };
             auto stored = [&] {
                 return t.count("SELECT COUNT(*) AS n FROM messages WHERE sender = ?",
                                {Value(parent.user.id)});
             };
             const auto before = stored();
             // The row allows two chat messages a minute, so h1 and h2 are taken.
             EXPECT_EQ(send("h1"), -1);
             EXPECT_EQ(send("h2"), -1);
             EXPECT_EQ(send("h3"), 1) << "the third of the minute is refused, as the client shows it";
             // A resend with a stored hash is answered as taken, as before, and is neither counted
             // nor stored again: the count below rises by two only.
             EXPECT_EQ(send("h1"), -1) << "a resend of a stored message is answered as it was";
             EXPECT_EQ(stored(), before + 2);
             t.s.clock.advance(minutes(1));
             // A minute later h3 is taken and stored as the third message.
             EXPECT_EQ(send("h3"), -1);
             EXPECT_EQ(stored(), before + 3);
         },
         [](Settings& s) { s.chatMessagesPerUserAMinute = 2; }},
        {"feedback and friend requests are bounded a day",
         [](Trusted& t) {
             // Each kind takes its first two payloads and refuses the third with 90, and the count
             // of stored rows rises by exactly two.
             const auto parent = t.s.login("13900000001", "parent01");
             const struct {
                 const char* path;
                 std::vector<Value> data; // two taken, the third past the bound
                 const char* stored;
             } kinds[] = {
                 {"/v2/feedback",
                  {Value::object({{"content", "第一条意见"}, {"hash", "a"}}),
                   Value::object({{"content", "第二条意见"}, {"hash", "b"}}),
                   Value::object({{"content", "第三条意见"}, {"hash", "c"}})},
                  "SELECT COUNT(*) AS n FROM feedback WHERE uid = ?"},
                 {"/v2/sendFriendRequest",
                  {Value::object({{"uid", 10103}}), Value::object({{"uid", 10114}}),
                   Value::object({{"uid", 10115}})},
                  "SELECT COUNT(*) AS n FROM friendRequests WHERE fromUid = ? AND authed = 0"},
             };
             for (const auto& kind : kinds) {
                 SCOPED_TRACE(kind.path);
                 const auto before = t.count(kind.stored, {Value(parent.uid)});
                 EXPECT_EQ(t.err(*t.security, parent.ssid, kind.path, kind.data[0]), 0);
                 EXPECT_EQ(t.err(*t.security, parent.ssid, kind.path, kind.data[1]), 0);
                 EXPECT_EQ(t.err(*t.security, parent.ssid, kind.path, kind.data[2]), 90);
                 EXPECT_EQ(t.count(kind.stored, {Value(parent.uid)}), before + 2);
             }
             // A day later the refused third payload of each kind is taken.
             t.s.clock.advance(hours(24));
             for (const auto& kind : kinds)
                 EXPECT_EQ(t.err(*t.security, parent.ssid, kind.path, kind.data[2]), 0) << kind.path;
         },
         [](Settings& s) {
             s.feedbackPerUserADay = 2;
             s.friendRequestsPerUserADay = 2;
         }},
    });
}

// A relation as long as the sign-up takes binds too: "/addbind" takes the sign-up's 1 to 32
// characters, sixteen here.
TEST(StandinAsATrustedService, ARelationTheSignUpTakesBindsToo) {
    runTrustedRows({
        {"sixteen characters",
         [](Trusted& t) {
             // The relation is sixteen characters (48 bytes in UTF-8), within the 1 to 32
             // characters that the sign-up takes.
             const auto parent = t.s.login("13900000020", "parent20");
             EXPECT_EQ(postJson(*t.security, "/v2/addbind",
                                Value::object({{"ssid", parent.ssid},
                                               {"qcode", "3Z7CTYTPJ738"},
                                               {"relation", repeated("姥", 16)}}))
                           .body["state"],
                       Value(0));
         }},
    });
}

// An event may weigh more than one (the bytes of an upload): a window takes what fits in it.
TEST(StandinRateLimit, AWindowTakesWhatFitsInItsMost) {
    // The clock lambda reads now by reference, so moving now moves the limit's time. take returns
    // no value when it takes the event, and otherwise the index of the window that refused it.
    auto now = std::chrono::steady_clock::time_point{};
    RateLimit limit({{100, hours(24)}}, [&] { return now; });
    // 60 of 100 are taken.
    EXPECT_FALSE(limit.take("a", 60));
    // 60 + 41 = 101 does not fit, so window 0 refuses it.
    EXPECT_EQ(limit.take("a", 41), std::optional<std::size_t>(0));
    // 60 + 40 = 100 fits exactly, and full then reports the window as full.
    EXPECT_FALSE(limit.take("a", 40)) << "the refused 41 counted nothing";
    EXPECT_TRUE(limit.full("a"));
    // A weight above the window's whole capacity is refused even on an empty key.
    EXPECT_EQ(limit.take("b", 101), std::optional<std::size_t>(0)) << "more than the window holds";
    // After 24 hours the 100 taken have left the window, so another 100 fit.
    now += hours(24);
    EXPECT_FALSE(limit.take("a", 100));
}

// Every digit of an SMS code is as likely as any other: from the byte values in turn, over and
// over, each digit comes as often (taken modulo 10, bytes from 250 on would favour 0 to 5).
TEST(StandinSmsOutbox, EachDigitIsAsLikelyAsAnyOther) {
    // Each call hands out the next bytes in order, 0 to 255 and round again, so newCode draws
    // every byte value in turn.
    std::uint8_t next = 0;
    auto everyByteInTurn = [&](std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        for (auto& b : bytes)
            b = next++;
        return bytes;
    };
    std::map<char, int> seen;
    constexpr int kCodes = 250;
    // If codes are six digits long, 250 codes make 1,500 digits, and the check wants 150 of each.
    for (int code = 0; code < kCodes; ++code)
        for (char digit : SmsOutbox::newCode(SmsOutbox::kDigits, everyByteInTurn))
            ++seen[digit];
    // All ten digits must appear before the counts are compared.
    ASSERT_EQ(seen.size(), 10u);
    for (const auto& [digit, times] : seen)
        EXPECT_EQ(times, kCodes * SmsOutbox::kDigits / 10) << digit;
}

// Two windows on one limit: at most 1 event a minute and 3 an hour. A refusal names the first
// window that is full.
TEST(StandinRateLimit, EachWindowCountsItsOwnSpanAndTheFirstFullOneIsNamed) {
    auto now = std::chrono::steady_clock::time_point{};
    RateLimit limit({{1, minutes(1)}, {3, hours(1)}}, [&] { return now; });
    EXPECT_FALSE(limit.take("a"));
    // The second event in the same minute is refused by window 0, the minute.
    EXPECT_EQ(limit.take("a"), std::optional<std::size_t>(0));
    EXPECT_FALSE(limit.take("b")) << "each key counts for itself";
    // One event at each of minutes 1 and 2 brings the hour's count to three.
    for (int i = 0; i < 2; ++i) {
        now += minutes(1);
        EXPECT_FALSE(limit.take("a"));
    }
    now += minutes(1);
    // At minute 3 the minute window is empty but the hour holds three, so window 1 is the full
    // one.
    EXPECT_EQ(limit.full("a"), std::optional<std::size_t>(1));
    EXPECT_EQ(limit.take("a"), std::optional<std::size_t>(1)) << "a refusal counts nothing";
    // Now at minute 60, the event taken at minute 0 has left the hour, so the hour holds two and
    // the take succeeds.
    now += minutes(57);
    EXPECT_FALSE(limit.take("a")) << "the first event has left the hour";
}

} // namespace
} // namespace standin::test
