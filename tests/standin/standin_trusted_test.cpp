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

namespace standin::test {
namespace {

using foundation::Value;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

const httplib::Headers kTrustedAdmin{{"X-Admin-Token", kAdminToken}};
// The lock's run of misses and its length, as the test settings leave them.
constexpr int kTrustedMisses = 5;
constexpr seconds kTrustedLockTime{300};

// A stand-in of the row's own whose long connection speaks the fixture client's pass phrase.
struct Trusted {
    Trusted() : s(settings(dir.path)) {
        started = static_cast<bool>(s.start());
        if (!started) return;
        security = s.security();
        http = s.http();
        admin = s.admin();
    }
    static Settings settings(const std::string& path) {
        Settings settings = testSettings(path);
        settings.socketPassPhrase = lc_test::kPassPhrase;
        return settings;
    }

    static std::string wrong(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
    Answer withSession(httplib::Client& client, const std::string& ssid, const std::string& path,
                       Value data) {
        return postJson(client, path, Value::object({{"ssid", ssid}, {"data", std::move(data)}}));
    }
    int err(httplib::Client& client, const std::string& ssid, const std::string& path, Value data) {
        return withSession(client, ssid, path, std::move(data)).body["err"].intValue();
    }
    bool logsIn(const std::string& account, const std::string& password) {
        return !s.login(account, password).ssid.empty();
    }
    std::string upload(const std::string& ssid, const std::string& location, const std::string& bytes) {
        return toAnswer(
                   s.files()->Post("/upload", basic(ssid), uploadForm(ssid, location, bytes, "upload.png")))
            .body["key"]
            .stringValue();
    }

    // A user online on the long connection, for the pushes.
    struct Online {
        lc_test::TestUser user;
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
        o.link->send(lc_test::Client::request(201, o.user, Value::object({{"destType", 0}})));
        return o.link->next();
    }

    TempDir dir;
    RunningStandin s;
    bool started = false;
    std::unique_ptr<httplib::Client> security, http, admin;
    core::RunLoop loop;
};

struct TrustedRow {
    const char* name;
    std::function<void(Trusted&)> check;
};

void runTrustedRows(const std::vector<TrustedRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Trusted t;
        ASSERT_TRUE(t.started);
        row.check(t);
    }
}

// SMS codes: sent within bounds, single-use, short-lived, dead after five wrong tries, and
// guessed only as fast as the locks of the number, the address and the user let a guesser.
TEST(StandinAsATrustedService, SmsCodesCannotBeGuessedOrFlooded) {
    runTrustedRows({
        {"a reset code dies at its fifth wrong try; the misses lock the number until the lock "
         "runs out",
         [](Trusted& t) {
             const std::string phone = "13900000002";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string code = smsCode(*t.admin, phone);
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_EQ(find(*t.security, phone, phone, Trusted::wrong(code)), 6);
             EXPECT_EQ(find(*t.security, phone, phone, code), 6) << "the right code, too late";
             t.s.clock.advance(SmsOutbox::kResendAfter);
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             EXPECT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone)), 6)
                 << "a fresh code while the number is locked";
             EXPECT_TRUE(t.logsIn(phone, "parent02"));
             t.s.clock.advance(kTrustedLockTime);
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             EXPECT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone)), 0);
             EXPECT_TRUE(t.logsIn(phone, "newpass1"));
         }},
        {"a reset code lives ten minutes and serves once",
         [](Trusted& t) {
             const std::string phone = "13800000002";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 2), 0);
             const std::string old = smsCode(*t.admin, phone);
             t.s.clock.advance(SmsOutbox::kLifetime);
             EXPECT_EQ(find(*t.security, phone, phone, old), 6);
             EXPECT_EQ(smsCode(*t.admin, phone), "") << "the outbox has no code to use";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 2), 0);
             const std::string code = smsCode(*t.admin, phone);
             EXPECT_EQ(find(*t.security, phone, phone, code), 0);
             EXPECT_EQ(find(*t.security, phone, phone, code, "another1"), 6);
             EXPECT_TRUE(t.logsIn(phone, "newpass1"));
         }},
        {"wrong codes spread over numbers lock the address they come from",
         [](Trusted& t) {
             for (const char* phone :
                  {"13800000001", "13800000002", "13800000003", "13900000011", "13900000012"}) {
                 ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
                 EXPECT_EQ(find(*t.security, phone, phone, Trusted::wrong(smsCode(*t.admin, phone))), 6);
             }
             const std::string phone = "13900000013";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             EXPECT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone)), 6);
             EXPECT_TRUE(t.logsIn(phone, "parent13"));
         }},
        {"wrong codes of a new number lock the user and the number; the number's owner is untouched",
         [](Trusted& t) {
             // A parent guesses the code of a teacher's number.
             const auto parent = t.s.login("13900000011", "parent11");
             const std::string taken = "13800000003";
             auto change = [&](const std::string& ssid, const std::string& phone, const std::string& code) {
                 return t.err(*t.security, ssid, "/v2/updateUserPhone",
                              Value::object({{"phone", phone}, {"smscode", code}}));
             };
             ASSERT_EQ(
                 t.err(*t.security, parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", taken}})),
                 0);
             const std::string code = smsCode(*t.admin, taken);
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_EQ(change(parent.ssid, taken, Trusted::wrong(code)), 14);
             EXPECT_EQ(change(parent.ssid, taken, code), 14) << "the right code, too late";
             EXPECT_TRUE(t.logsIn(taken, "teach003")) << "the teacher keeps her number";
             EXPECT_TRUE(t.logsIn("13900000011", "parent11"));
             // The parent is locked for another number, and the number for another user.
             t.s.clock.advance(SmsOutbox::kResendAfter);
             const std::string own = "13911110000";
             ASSERT_EQ(
                 t.err(*t.security, parent.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", own}})),
                 0);
             EXPECT_EQ(change(parent.ssid, own, smsCode(*t.admin, own)), 14);
             const auto other = t.s.login("13900000012", "parent12");
             ASSERT_EQ(
                 t.err(*t.security, other.ssid, "/v2/sendUpdatePhoneSMS", Value::object({{"phone", taken}})),
                 0);
             EXPECT_EQ(change(other.ssid, taken, smsCode(*t.admin, taken)), 14);
         }},
        {"a sign-up's wrong codes count into the same locks",
         [](Trusted& t) {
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
             EXPECT_FALSE(t.logsIn(phone, "secret12"));
         }},
        {"a number gets one code a minute and ten a day",
         [](Trusted& t) {
             const std::string phone = "13900000001";
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             const std::string first = smsCode(*t.admin, phone);
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 8) << "within the minute";
             EXPECT_EQ(smsCode(*t.admin, phone), first) << "a refused send leaves the code as it was";
             for (std::size_t sent = 1; sent < SmsOutbox::kMostPerNumberADay; ++sent) {
                 t.s.clock.advance(SmsOutbox::kResendAfter);
                 ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0) << sent;
             }
             t.s.clock.advance(SmsOutbox::kResendAfter);
             EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 16) << "the eleventh of the day";
             EXPECT_EQ(t.err(*t.security, t.s.login("13800000001", "teach001").ssid, "/v2/sendUpdatePhoneSMS",
                             Value::object({{"phone", phone}})),
                       16)
                 << "whichever road asks";
             t.s.clock.advance(hours(24));
             EXPECT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
         }},
        {"a session's user and an address have their share of the hour",
         [](Trusted& t) {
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
             t.s.clock.advance(hours(1));
             EXPECT_EQ(sms(*t.security, 1, "13833330000", "13833330000", 2), 0);
             EXPECT_EQ(ask(99), 0);
         }},
        {"a sign-up's wrong activation codes lock the address as the look-up's do",
         [](Trusted& t) {
             for (int i = 0; i < kTrustedMisses; ++i)
                 EXPECT_EQ(postJson(*t.security, "/v2/reg",
                                    Value::object({{"utype", 4},
                                                   {"account", "x"},
                                                   {"password", crypto::md5Hex("secret12")},
                                                   {"qcode", "GUESS000000" + std::to_string(i)}}))
                               .body["state"],
                           Value(5));
             EXPECT_EQ(postJson(*t.security, "/v2/bindinfo",
                                Value::object({{"type", 4}, {"qcode", "S7YU2NQ4XKRD"}}))
                           .body["state"],
                       Value(LoginThrottle::kLockedState));
         }},
    });
}

// A reset or an admin's expiry ends sessions at once, on the long connection too.
TEST(StandinAsATrustedService, AnEndedSessionIsOverEverywhereAtOnce) {
    runTrustedRows({
        {"a reset by SMS code ends the sessions of whoever held the old password",
         [](Trusted& t) {
             const std::string phone = "13900000014";
             auto thief = t.online(phone, "parent14");
             ASSERT_EQ(sms(*t.security, 2, phone, phone, 1), 0);
             ASSERT_EQ(find(*t.security, phone, phone, smsCode(*t.admin, phone)), 0);
             const Value told = thief.link->next();
             EXPECT_EQ(told["code"], Value(444));
             EXPECT_EQ(told["err"], Value(30)) << "the long connection hears it unasked";
             EXPECT_EQ(t.err(*t.security, thief.user.ssid, "/v2/GetUserByUid",
                             Value::object({{"uid", thief.user.id}})),
                       30);
             EXPECT_TRUE(t.s.service.longConnection()->onlineUsers().empty());
         }},
        {"an admin's expiry is told on the long connection at once",
         [](Trusted& t) {
             auto parent = t.online("13900000001", "parent01");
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
    const std::string png("\x89PNG\r\n\x1A\n", 8);
    runTrustedRows({
        {"a post carries nine of the poster's own pictures and 240 characters at most",
         [&](Trusted& t) {
             const auto parent = t.s.login("13900000001", "parent01");
             const auto teacher = t.s.login("13800000001", "teach001");
             std::vector<Value> own;
             for (int i = 0; i < 10; ++i)
                 own.emplace_back(t.upload(parent.ssid, "circle", png));
             const std::string anothers = t.upload(teacher.ssid, "chat", png);
             const std::string voice = t.upload(parent.ssid, "audio", "#!AMR\n" + std::string(32, '\x3C'));
             auto publish = [&](std::vector<Value> files, const std::string& content) {
                 return t.err(*t.http, parent.ssid, "/v2.2/blog/publishBlog",
                              Value::object({{"range", Value::array({1})},
                                             {"content", content},
                                             {"files", Value(std::move(files))},
                                             {"hash", "h"}}));
             };
             const std::vector<Value> nine(own.begin(), own.begin() + 9);
             // 239 characters and an emoji of two UTF-16 units: what the compose page lets through.
             const std::string longest = repeated("字", 239) + "\xF0\x9F\x98\x80";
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
                 {"nine pictures", nine, "", 0},
                 {"240 characters", {}, longest, 0},
             };
             for (const auto& p : posts)
                 EXPECT_EQ(publish(p.files, p.content), p.err) << p.name;
             EXPECT_EQ(t.s.service.store().query("SELECT id FROM posts WHERE uid = 10101")->size(), 3u)
                 << "the seeded post and the two taken";
         }},
        {"a user's posts and comments are bounded per minute",
         [](Trusted& t) {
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
             EXPECT_EQ(comment(repeated("字", 241)), 90);
             for (int i = 0; i < 5; ++i) {
                 ASSERT_EQ(comment("收到"), 0) << i;
                 ASSERT_EQ(post(), 0) << i;
             }
             EXPECT_EQ(comment("收到"), 90);
             EXPECT_EQ(post(), 90);
             t.s.clock.advance(minutes(1));
             EXPECT_EQ(post(), 0);
         }},
        {"a teacher's post for parents reaches the parents online, not the students nor herself",
         [](Trusted& t) {
             auto parent = t.online("13900000001", "parent01");
             auto student = t.online("202301010001", "stu0101");
             auto teacher = t.online("13800000002", "teach002");
             const Answer made = t.withSession(*t.http, teacher.user.ssid, "/v2.2/blog/publishBlog",
                                               Value::object({{"range", Value::array({1})},
                                                              {"content", "明天放假"},
                                                              {"files", Value::array({})},
                                                              {"hash", "h"}}));
             ASSERT_EQ(made.body["err"], Value(0)) << made.raw;
             const Value news = parent.link->next();
             EXPECT_EQ(news["code"], Value(605));
             EXPECT_EQ(lc_test::openPayload(news["data"], parent.user),
                       Value::array({Value::object({{"type", 1}})}));
             EXPECT_EQ(Trusted::nextOrPullAnswer(student)["code"], Value(201));
             EXPECT_EQ(Trusted::nextOrPullAnswer(teacher)["code"], Value(201));

             // The parent's comment and praise are news for the poster, which lights no dot.
             const Value postId = made.body["data"]["postId"];
             ASSERT_EQ(t.err(*t.http, parent.user.ssid, "/v2/blog/CommentBlog",
                             Value::object({{"postId", postId}, {"content", "收到"}, {"hash", "h"}})),
                       0);
             for (int time = 0; time < 2; ++time)
                 ASSERT_EQ(t.err(*t.http, parent.user.ssid, "/v2/blog/praise",
                                 Value::object({{"postId", postId}, {"status", "true"}})),
                           0);
             for (int heard = 0; heard < 2; ++heard) {
                 const Value reaction = teacher.link->next();
                 EXPECT_EQ(reaction["code"], Value(605));
                 EXPECT_EQ(lc_test::openPayload(reaction["data"], teacher.user),
                           Value::array({Value::object({{"type", 2}})}));
             }
             EXPECT_EQ(Trusted::nextOrPullAnswer(teacher)["code"], Value(201))
                 << "a repeated praise is no news";
             EXPECT_EQ(Trusted::nextOrPullAnswer(parent)["code"], Value(201)) << "nor the parent's own";
         }},
    });
}

// A relation as long as the sign-up takes binds too: "/addbind" takes the sign-up's 1 to 32
// characters, sixteen here.
TEST(StandinAsATrustedService, ARelationTheSignUpTakesBindsToo) {
    runTrustedRows({
        {"sixteen characters",
         [](Trusted& t) {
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

TEST(StandinRateLimit, EachWindowCountsItsOwnSpanAndTheFirstFullOneIsNamed) {
    auto now = std::chrono::steady_clock::time_point{};
    RateLimit limit({{1, minutes(1)}, {3, hours(1)}}, [&] { return now; });
    EXPECT_FALSE(limit.take("a"));
    EXPECT_EQ(limit.take("a"), std::optional<std::size_t>(0));
    EXPECT_FALSE(limit.take("b")) << "each key counts for itself";
    for (int i = 0; i < 2; ++i) {
        now += minutes(1);
        EXPECT_FALSE(limit.take("a"));
    }
    now += minutes(1);
    EXPECT_EQ(limit.full("a"), std::optional<std::size_t>(1));
    EXPECT_EQ(limit.take("a"), std::optional<std::size_t>(1)) << "a refusal counts nothing";
    now += minutes(57);
    EXPECT_FALSE(limit.take("a")) << "the first event has left the hour";
}

} // namespace
} // namespace standin::test
