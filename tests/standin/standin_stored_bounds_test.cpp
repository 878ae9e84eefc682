// What one user, or nobody, can make the stand-in store: every text a request stores is
// bounded in bytes at what a person types, a device keeps one row per device id and user, the
// rows an address or a user adds a day are bounded, a chat message the full disk did not keep
// does not use up its sender's minute, and wrong SMS codes lock an address only at a count
// that the honest families behind one address do not reach.
//
// The texts a request stores, all of them (the rest of what requests store are numbers, ids
// checked against stored rows, file keys of stored files, digests and records of fixed
// length, the file type sniffed from its bytes and the location from a fixed list):
//   "/UpdateUser" "nick", "xm"              maxNameBytes           (err 90)
//   "/reg" "xm", "relation"                 maxNameBytes           (state 90)
//   "/addbind" "relation"                   maxNameBytes           (state 90)
//   "/app/putToken" the device fields       maxDeviceTokenBytes, maxDeviceFieldBytes (err 90)
//   "/pushVersion" the device fields        the same               (status -1)
//   the chat message's "hash" (200)         maxHashBytes           (err 90)
//   the chat message's "content"            a recipient's frame    (err 90, standin_hostile_test)
//   "/feedback" "hash"                      maxHashBytes           (err 90); "content" 4000 bytes
//   circle posts and comments               240 characters, 16 KiB (standin_circle_test)
// A post's and a comment's "hash" are not stored.

#include "StandinAttack.h"
#include "StandinLoopbackPeers.h"
#include "StandinTestSupport.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

constexpr auto kPrompt = std::chrono::seconds(60);

Settings boundsSettings(const std::string& dir) {
    Settings s = testSettings(dir);
    s.maxJsonBodyBytes = 256 * 1024; // the default: the long texts fit in a body
    s.chatMessagesPerUserAMinute = 10;
    s.deviceRowsPerAddressADay = 5;
    s.deviceRowsPerUserADay = 3;
    return s;
}

std::int64_t count(RunningStandin& s, const std::string& sql, const std::vector<Value>& params = {}) {
    auto rows = s.service.store().query(sql, params);
    return rows && !rows->empty() ? rows->front()["n"].integerValue() : -1;
}

// The client's device fields, with one field replaced.
Value deviceFields(const std::string& deviceID, const std::string& field = {},
                   const std::string& value = {}) {
    Value d = Value::object({{"systemType", 1},
                             {"version", "1.0.2"},
                             {"deviceToken", std::string(64, 'a')},
                             {"deviceID", deviceID},
                             {"systemVersion", "12.1"},
                             {"deviceModel", "iPhone 6s"}});
    if (!field.empty()) d.set(field, value);
    return d;
}

std::string putTokenBody(const Value& fields) {
    return foundation::json::write(Value::object({{"version", 3}, {"type", 1}, {"data", fields}})).value();
}

// The JSON body of a raw answer.
Value answerBody(const std::string& raw) {
    const auto at = raw.find("\r\n\r\n");
    if (at == std::string::npos) return {};
    auto v = foundation::json::parse(raw.substr(at + 4));
    return v ? v.value() : Value();
}

// A user on the long connection, sending chat messages as the client does.
class ChatUser {
public:
    ChatUser(RunningStandin& s, const std::string& account, const std::string& password) {
        session = s.login(account, password);
        const std::string k = crypto::md5Hex(crypto::md5Hex(password));
        m_key = k;
        m_fd = rawConnect(s.service.ports().socket);
        sendSome(m_fd, socketFrame(Value::object(
                                       {{"code", 444}, {"ssid", session.ssid}, {"data", Value::object({})}}),
                                   kPassPhrase));
        authenticated = next(444)["err"] == Value(-1);
    }
    ~ChatUser() {
        if (m_fd >= 0) ::close(m_fd);
    }

    // Sends a text message to the user; the answer's "err" (-1 kept, 1 past the minute's bound,
    // 90 refused, 99 not stored).
    Value send(std::int64_t to, const std::string& content, const std::string& hash) {
        const std::string json =
            foundation::json::write(
                Value::object({{"destId", to}, {"destType", 0}, {"content", content}, {"hash", hash}}))
                .value();
        const auto sealed =
            crypto::AES128CBCOperation(crypto::Operation::Encrypt, foundation::Data(json.begin(), json.end()),
                                       m_key.substr(0, 16), m_key.substr(16));
        const std::string frame =
            socketFrame(Value::object({{"code", 200},
                                       {"ssid", session.ssid},
                                       {"data", foundation::base64::encode(sealed.value())}}),
                        kPassPhrase);
        for (std::size_t sent = 0; sent < frame.size();) {
            const ssize_t n = ::send(m_fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return {};
            sent += static_cast<std::size_t>(n);
        }
        return next(200)["err"];
    }

    RunningStandin::Session session;
    bool authenticated = false;

private:
    // The next answer of the code; other frames (pushes) are passed over.
    Value next(int code) {
        for (int i = 0; i < 50; ++i) {
            const Value frame = socketAnswer(m_fd, kPassPhrase, kPrompt);
            if (frame.isNothing() || frame["code"] == Value(code)) return frame;
        }
        return {};
    }

    int m_fd = -1;
    std::string m_key;
};

constexpr std::int64_t kTeacher = 10001; // 13800000001

class StandinStoredBounds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.start()); }

    TempDir dir;
    RunningStandin s{boundsSettings(dir.path)};
};

TEST_F(StandinStoredBounds, AChatMessageHashIsBoundedAndTheClientsIsKept) {
    ChatUser parent(s, "13900000001", "parent01");
    ASSERT_TRUE(parent.authenticated);
    const std::size_t most = s.service.settings().maxHashBytes;
    // The client's hash: 32 hex digits.
    EXPECT_EQ(parent.send(kTeacher, "hello", crypto::md5Hex("hello2024")), Value(-1));
    EXPECT_EQ(parent.send(kTeacher, "at the bound", std::string(most, 'h')), Value(-1));
    EXPECT_EQ(parent.send(kTeacher, "past the bound", std::string(most + 1, 'h')), Value(90));
    // Far past it: a frame of such a size is read after the authentication.
    EXPECT_EQ(parent.send(kTeacher, "far past", std::string(1024 * 1024, 'h')), Value(90));
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM messages WHERE sender=? AND length(hash)>?",
                    {parent.session.uid, static_cast<std::int64_t>(most)}),
              0);
    EXPECT_EQ(
        count(
            s,
            "SELECT COUNT(*) AS n FROM messages WHERE sender=? AND content IN ('past the bound','far past')",
            {parent.session.uid}),
        0);
}

// A full disk refuses a chat message (99) and keeps nothing: the sender's minute is not used up
// by it, so that once the disk has room the sender writes as many as the minute allows.
TEST_F(StandinStoredBounds, AChatSendRefusedByAFullDiskDoesNotUseUpTheMinute) {
    ChatUser parent(s, "13900000001", "parent01");
    ASSERT_TRUE(parent.authenticated);
    const std::size_t perMinute = s.service.settings().chatMessagesPerUserAMinute;
    auto exec = [&](const std::string& sql) {
        return s.service.store().withDatabase([&](foundation::Database& db) { return db.exec(sql); });
    };
    ASSERT_TRUE(exec("CREATE TRIGGER fullDisk BEFORE INSERT ON messages "
                     "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END"));
    for (std::size_t i = 0; i < 2 * perMinute; ++i)
        EXPECT_EQ(parent.send(kTeacher, "while full " + std::to_string(i), "full-" + std::to_string(i)),
                  Value(99));
    ASSERT_TRUE(exec("DROP TRIGGER fullDisk"));
    for (std::size_t i = 0; i < perMinute; ++i)
        EXPECT_EQ(parent.send(kTeacher, "with room " + std::to_string(i), "room-" + std::to_string(i)),
                  Value(-1))
            << "message " << i << " of the minute";
    // The bound itself still holds.
    EXPECT_EQ(parent.send(kTeacher, "one too many", "room-extra"), Value(1));
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM messages WHERE sender=?", {parent.session.uid}),
              static_cast<std::int64_t>(perMinute));
}

TEST_F(StandinStoredBounds, PutTokenBoundsEachDeviceFieldAndTheRowsOfAnAddressADay) {
    const Settings& settings = s.service.settings();
    const int http = s.service.ports().http;
    auto put = [&](const std::string& source, const Value& fields) {
        return answerBody(postFrom(source, http, "/v2/app/putToken", putTokenBody(fields)))["err"];
    };
    auto rowsOf = [&](const std::string& deviceID) {
        return count(s, "SELECT COUNT(*) AS n FROM devices WHERE deviceID=?", {deviceID});
    };
    // The client's own fields, and each at its bound (a token of 200 hex digits too).
    EXPECT_EQ(put("127.0.0.1", deviceFields("client-device")), Value(0));
    EXPECT_EQ(put("127.0.0.1", deviceFields("client-device", "deviceToken", std::string(200, 'f'))),
              Value(0));
    EXPECT_EQ(put("127.0.0.1", deviceFields("client-device", "deviceToken",
                                            std::string(settings.maxDeviceTokenBytes, 'f'))),
              Value(0));
    for (const char* field : {"version", "systemVersion", "deviceModel"})
        EXPECT_EQ(put("127.0.0.1",
                      deviceFields("client-device", field, std::string(settings.maxDeviceFieldBytes, 'v'))),
                  Value(0))
            << field;
    // One row per device id and user, replaced, not added.
    EXPECT_EQ(rowsOf("client-device"), 1);
    // One byte past a bound: refused, nothing stored.
    const struct {
        const char* field;
        std::size_t most;
    } longFields[] = {{"deviceToken", settings.maxDeviceTokenBytes},
                      {"deviceID", settings.maxDeviceFieldBytes},
                      {"version", settings.maxDeviceFieldBytes},
                      {"systemVersion", settings.maxDeviceFieldBytes},
                      {"deviceModel", settings.maxDeviceFieldBytes}};
    for (const auto& f : longFields) {
        SCOPED_TRACE(f.field);
        const std::string id = std::string("long-") + f.field;
        Value fields = deviceFields(id, f.field, std::string(f.most + 1, 'x'));
        EXPECT_EQ(put("127.0.0.1", fields), Value(90));
        EXPECT_EQ(rowsOf(std::string(f.field) == "deviceID" ? std::string(f.most + 1, 'x') : id), 0);
    }
    // The 250 KB row: refused.
    EXPECT_EQ(put("127.0.0.1", deviceFields("huge", "deviceModel", std::string(250 * 1024, 'm'))), Value(90));
    EXPECT_EQ(rowsOf("huge"), 0);
    EXPECT_EQ(count(s,
                    "SELECT COUNT(*) AS n FROM devices WHERE length(deviceToken)>? OR length(deviceModel)>?",
                    {static_cast<std::int64_t>(settings.maxDeviceTokenBytes),
                     static_cast<std::int64_t>(settings.maxDeviceFieldBytes)}),
              0);

    // New rows of one address a day: "client-device" was the first of 127.0.0.1's five.
    for (std::size_t i = 1; i < settings.deviceRowsPerAddressADay; ++i)
        EXPECT_EQ(put("127.0.0.1", deviceFields("more-" + std::to_string(i))), Value(0)) << i;
    EXPECT_EQ(put("127.0.0.1", deviceFields("one-too-many")), Value(90));
    EXPECT_EQ(rowsOf("one-too-many"), 0);
    // A device already kept is replaced still; another address adds its own.
    EXPECT_EQ(put("127.0.0.1", deviceFields("more-1", "deviceToken", std::string(64, 'b'))), Value(0));
    EXPECT_EQ(put("127.0.0.2", deviceFields("other-address")), Value(0));
    EXPECT_EQ(rowsOf("other-address"), 1);
    // A day later the address adds again.
    s.clock.advance(std::chrono::hours(24));
    EXPECT_EQ(put("127.0.0.1", deviceFields("next-day")), Value(0));
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM devices WHERE uid=0"),
              static_cast<std::int64_t>(settings.deviceRowsPerAddressADay) + 2);
}

TEST_F(StandinStoredBounds, PushVersionBoundsEachDeviceFieldAndTheRowsOfAUserADay) {
    const Settings& settings = s.service.settings();
    auto security = s.security();
    const auto teacher = s.login("13800000001", "teach001");
    const auto parent = s.login("13900000001", "parent01");
    auto push = [&](const RunningStandin::Session& who, const Value& fields) {
        return postJson(*security, "/v2/pushVersion", Value::object({{"ssid", who.ssid}, {"data", fields}}))
            .body["status"];
    };
    auto rowsOf = [&](std::int64_t uid) {
        return count(s, "SELECT COUNT(*) AS n FROM devices WHERE uid=?", {uid});
    };
    EXPECT_EQ(push(teacher, deviceFields("phone")), Value(0));
    EXPECT_EQ(
        push(teacher, deviceFields("phone", "deviceToken", std::string(settings.maxDeviceTokenBytes, 't'))),
        Value(0));
    EXPECT_EQ(rowsOf(teacher.uid), 1) << "one row per device id and user, replaced";
    for (const char* field : {"deviceToken", "deviceID", "version", "systemVersion", "deviceModel"}) {
        SCOPED_TRACE(field);
        const std::size_t most =
            std::string(field) == "deviceToken" ? settings.maxDeviceTokenBytes : settings.maxDeviceFieldBytes;
        EXPECT_EQ(push(teacher, deviceFields("tablet", field, std::string(most + 1, 'x'))), Value(-1));
    }
    EXPECT_EQ(push(teacher, deviceFields("phone", "deviceModel", std::string(250 * 1024, 'm'))), Value(-1));
    EXPECT_EQ(rowsOf(teacher.uid), 1);
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM devices WHERE length(deviceToken)=? AND uid=?",
                    {static_cast<std::int64_t>(settings.maxDeviceTokenBytes), teacher.uid}),
              1)
        << "a refused request left the kept row as it was";
    // New rows of one user a day: "phone" was the first of three.
    EXPECT_EQ(push(teacher, deviceFields("tablet")), Value(0));
    EXPECT_EQ(push(teacher, deviceFields("laptop")), Value(0));
    EXPECT_EQ(push(teacher, deviceFields("fourth")), Value(-1));
    EXPECT_EQ(push(teacher, deviceFields("phone", "version", "1.0.3")), Value(0))
        << "a kept device is replaced";
    EXPECT_EQ(push(parent, deviceFields("fourth")), Value(0)) << "another user's rows are their own";
    EXPECT_EQ(rowsOf(teacher.uid), 3);
    s.clock.advance(std::chrono::hours(24));
    EXPECT_EQ(push(teacher, deviceFields("fourth")), Value(0));
    EXPECT_EQ(rowsOf(teacher.uid), 4);
}

TEST_F(StandinStoredBounds, NamesNicknamesRelationsAndFeedbackHashesAreBoundedInBytes) {
    const std::size_t most = s.service.settings().maxNameBytes;
    auto security = s.security();
    const auto parent = s.login("13900000020", "parent20");
    auto update = [&](const char* key, const std::string& value) {
        return postJson(*security, "/v2/UpdateUser",
                        Value::object({{"ssid", parent.ssid}, {"data", Value::object({{key, value}})}}))
            .body["err"];
    };
    auto stored = [&](const char* column) {
        auto rows = s.service.store().query(std::string("SELECT ") + column + " AS v FROM users WHERE uid=?",
                                            {parent.uid});
        return rows && !rows->empty() ? (*rows)[0]["v"].stringValue() : std::string();
    };
    // What the client lets a person type: 16 units of a nickname, 16 Chinese characters or 32
    // letters of a name.
    EXPECT_EQ(update("nick", "小明妈妈😀小明妈妈😀小明妈"), Value(0));
    EXPECT_EQ(update("xm", repeated("孙", 16)), Value(0));
    EXPECT_EQ(update("xm", std::string(32, 'L')), Value(0));
    EXPECT_EQ(update("nick", std::string(most, 'n')), Value(0));
    // A character as people see it may stack any number of marks: bounded in bytes.
    const std::string stacked =
        "a" + repeated("\xCC\x81", static_cast<int>(most)); // "a" and combining acutes
    for (const char* key : {"nick", "xm"}) {
        SCOPED_TRACE(key);
        const std::string before = stored(key);
        EXPECT_EQ(update(key, std::string(most + 1, 'n')), Value(90));
        EXPECT_EQ(update(key, stacked), Value(90));
        EXPECT_EQ(update(key, std::string(240 * 1024, 'n')), Value(90)) << "the issue's 240 KB nickname";
        EXPECT_EQ(stored(key), before);
    }

    // A relation: at "/addbind" and at "/reg", 1 to 32 characters and maxNameBytes.
    auto addbind = [&](const std::string& relation) {
        return postJson(
                   *security, "/v2/addbind",
                   Value::object({{"ssid", parent.ssid}, {"qcode", "3Z7CTYTPJ738"}, {"relation", relation}}))
            .body["state"];
    };
    EXPECT_EQ(addbind(stacked), Value(90));
    EXPECT_EQ(addbind("a" + repeated("\xCC\x81", 40000)), Value(90));
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM guardians WHERE parentUid=?", {parent.uid}), 0);
    EXPECT_EQ(addbind("妈妈"), Value(0));

    // With a right SMS code: only the bounds stand between the request and a new account.
    auto admin = s.admin();
    ASSERT_EQ(sms(*security, 1, "13911112222", "13911112222", 1), 0);
    const std::string code = smsCode(*admin, "13911112222");
    auto reg = [&](const std::string& xm, const std::string& relation) {
        return postJson(*security, "/v2/reg",
                        Value::object({{"utype", 1},
                                       {"account", "13911112222"},
                                       {"password", crypto::md5Hex("newpass1")},
                                       {"qcode", "D58PZVSSMMUF"},
                                       {"smscode", code},
                                       {"relation", relation},
                                       {"xm", xm}}))
            .body["state"];
    };
    EXPECT_EQ(reg(std::string(most + 1, 'x'), "妈妈"), Value(90));
    EXPECT_EQ(reg("赵妈妈", stacked), Value(90));
    EXPECT_EQ(reg(std::string(180 * 1024, 'x'), "妈妈"), Value(90)) << "the issue's 180 KB name";
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM users WHERE account='13911112222'"), 0);

    // A feedback's hash: the client's 32 hex digits are kept, a longer than maxHashBytes not.
    const std::size_t mostHash = s.service.settings().maxHashBytes;
    auto feedback = [&](const std::string& hash) {
        return postJson(
                   *security, "/v2/feedback",
                   Value::object({{"ssid", parent.ssid},
                                  {"data", Value::object({{"content", "很好用的应用"}, {"hash", hash}})}}))
            .body["err"];
    };
    EXPECT_EQ(feedback(crypto::md5Hex("很好用的应用2024")), Value(0));
    EXPECT_EQ(feedback(std::string(mostHash + 1, 'h')), Value(90));
    EXPECT_EQ(feedback(std::string(200 * 1024, 'h')), Value(90));
    EXPECT_EQ(count(s, "SELECT COUNT(*) AS n FROM feedback WHERE uid=?", {parent.uid}), 1);
}

// Wrong SMS codes lock their number at loginMaxFailures, and the address they came from only at
// smsCodeAddressMaxFailures across numbers: a family's typos on a school's shared address stop
// no other parent's codes.
TEST_F(StandinStoredBounds, AnAddressLocksOnlyAtWrongCodesAcrossManyNumbers) {
    const Settings& settings = s.service.settings();
    auto security = s.security();
    auto admin = s.admin();
    const int perNumber = settings.loginMaxFailures;
    // Family A mistypes its reset code until its number locks.
    const std::string a = "13900000001";
    ASSERT_EQ(sms(*security, 2, a, a, 1), 0);
    for (int i = 0; i < perNumber; ++i)
        EXPECT_EQ(find(*security, a, a, "000000"), 6);
    ASSERT_EQ(sms(*security, 2, a, a, 1), 8) << "the number is locked";
    // Family B, on the same address, gets its code and resets its password.
    const std::string b = "13900000002";
    ASSERT_EQ(sms(*security, 2, b, b, 1), 0) << "the address is not locked by one number's typos";
    EXPECT_EQ(find(*security, b, b, smsCode(*admin, b)), 0);
    // Guesses across numbers lock the address once they reach its count: ten numbers' worth.
    const char* numbers[] = {"13900000003", "13900000011", "13900000012", "13900000013", "13900000014",
                             "13900000015", "13900000020", "13900000021", "13800000001"};
    int misses = perNumber;
    for (const char* n : numbers)
        for (int i = 0; i < perNumber && misses < settings.smsCodeAddressMaxFailures; ++i, ++misses)
            EXPECT_EQ(find(*security, n, n, "000000"), 6);
    EXPECT_EQ(misses, settings.smsCodeAddressMaxFailures);
    EXPECT_EQ(sms(*security, 2, "13800000002", "13800000002", 2), 8) << "the address is locked";
    s.clock.advance(std::chrono::seconds(settings.loginLockSeconds));
    EXPECT_EQ(sms(*security, 2, "13800000002", "13800000002", 2), 0) << "for the lock's time";
}

} // namespace
} // namespace standin::test
