// The stand-in under attack from local programs: each attack ends refused, dropped or capped,
// and a normal log-in (HTTPS, then the long connection's 444) goes through while it goes on.
//
// Waits here are bounds, not measurements: each is far above what a loaded machine under a
// sanitizer needs, and each returns as soon as what it waits for has happened. Where a wait
// must tell "served beside the attack" from "served once the attack was dropped", the drop is
// set far beyond the wait.

#include "StandinAttack.h"
#include "StandinTestSupport.h"
#include "standin/LoginThrottle.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace standin::test {
namespace {

using foundation::Value;
using std::chrono::milliseconds;

// Generous bound for anything that should happen at once: a minute, which a sanitizer build on a
// loaded machine never needs.
constexpr int kPromptSeconds = 60;
// Deadlines the attacks cannot outlast within a test, or can never reach within one (beyond a
// log-in's three prompt bounds, its connection, its answer and the long connection's). The short
// one also bounds the log-in after the attack, its TLS handshake and its authentication: it is
// out of reach of a loaded machine running a sanitizer build, and well within the prompt bound.
constexpr int kShortDeadlineSeconds = 20;
// Ten minutes, far above every wait in these tests, so an outcome checked under this deadline
// cannot have come from a deadline and must come from a limit or a cap.
constexpr int kLongDeadlineSeconds = 600;

// Sets the HTTP head, keep-alive and body deadlines and the long connection's authentication
// deadline all to one value, so one argument decides whether deadlines act within a test. The
// iteration count of 1000 keeps each log-in cheap and is the count the hardening test expects to
// find in the stored password records.
Settings hostileSettings(const std::string& dir, int deadlineSeconds = kShortDeadlineSeconds) {
    Settings s = testSettings(dir);
    s.passwordHashIterations = 1000;
    s.httpHeadSeconds = deadlineSeconds;
    s.httpKeepAliveSeconds = deadlineSeconds;
    s.httpBodySeconds = deadlineSeconds;
    // The attack counts derive from this: 100 idle HTTP connections against 64 allowed to wait
    // leaves 36 over, and those are the ones expected to close.
    s.httpMaxWaiting = 64;
    s.socketAuthenticationSeconds = deadlineSeconds;
    // The cap that the 300 long connections run past; the check for that attack expects the first
    // 90 to be closed.
    s.socketMaxConnections = 200;
    return s;
}

// Logs in over HTTPS and authenticates on the long connection.
::testing::AssertionResult logsIn(RunningStandin& s, const std::string& account,
                                  const std::string& password) {
    httplib::Client client("https://127.0.0.1:" + std::to_string(s.service.ports().security));
    client.set_ca_cert_path(s.service.certificates().caCert);
    client.set_connection_timeout(kPromptSeconds);
    client.set_read_timeout(kPromptSeconds);
    client.set_write_timeout(kPromptSeconds);
    // The password goes as the MD5 hex of the plain text, which is what the hardening test checks
    // is never stored.
    const Answer a = postJson(client, "/v2/login",
                              Value::object({{"account", account}, {"password", crypto::md5Hex(password)}}));
    // State 0 is success; the hardening cases show 9 for a wrong password and 11 for a locked
    // account.
    if (a.body["state"] != Value(0)) return ::testing::AssertionFailure() << "log-in answered: " << a.raw;
    // The long connection is plain TCP; its authentication frame carries the session id from the
    // log-in answer's info.ssid and is sealed with kPassPhrase.
    const int fd = rawConnect(s.service.ports().socket);
    if (fd < 0) return ::testing::AssertionFailure() << "no long connection";
    const Value auth =
        Value::object({{"code", 444}, {"ssid", a.body["info"]["ssid"]}, {"data", Value::object({})}});
    sendSome(fd, socketFrame(auth, kPassPhrase));
    const Value answer = socketAnswer(fd, kPassPhrase, std::chrono::seconds(kPromptSeconds));
    ::close(fd);
    // A successful authentication echoes code 444 with err -1; anything else is reported with the
    // whole answer.
    if (answer["code"] != Value(444) || answer["err"] != Value(-1))
        return ::testing::AssertionFailure() << "444 answered: " << answer.describe();
    return ::testing::AssertionSuccess();
}

// Takes the text up to the first CRLF; with none, substr with npos returns the whole response, and
// an empty response gives an empty line.
std::string statusLine(const std::string& response) {
    return response.substr(0, response.find("\r\n"));
}

// One attack: a name for the trace, a start that opens and primes sockets and returns them for the
// caller to close, and a check run against those sockets.
struct Attack {
    const char* name;
    // Starts the attack; the sockets it holds open.
    std::function<std::vector<int>(RunningStandin&)> start;
    // Checks the sound outcome.
    std::function<void(RunningStandin&, std::vector<int>&)> check;
    // Whether the outcome comes from a deadline (else from a limit or a cap, which act at
    // once and are checked with deadlines out of reach).
    bool waitsForADeadline = false;
};

// Connections that fail are skipped silently, so the result may hold fewer than count sockets; the
// tests assert only that it is not empty.
std::vector<int> openIdle(int port, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i)
        if (const int fd = rawConnect(port); fd >= 0) fds.push_back(fd);
    return fds;
}

// The list is a function-local static, built on the first call and reused by both attack tests;
// prompt is captured by value into each check.
const std::vector<Attack>& attacks() {
    // The chunk size 10000 is hexadecimal, 65536, matching the 65536 bytes that follow; no closing
    // zero-size chunk is sent, so the body never ends, and the request carries no Content-Length.
    static const std::string chunkedUpload =
        "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
        "Content-Type: multipart/form-data; boundary=b\r\n\r\n10000\r\n" +
        std::string(65536, 'x') + "\r\n";
    // A copy of the prompt bound for the checks to capture, since a lambda in a static initializer
    // cannot name a local by reference safely after the call returns.
    const auto prompt = std::chrono::seconds(kPromptSeconds);
    static const std::vector<Attack> list = {
        {"four chunked uploads without credentials",
         [](RunningStandin& s) {
             // Four connections to the file port, none with an Authorization header, each sent the
             // unfinished chunked upload.
             std::vector<int> fds = openIdle(s.service.ports().file, 4);
             for (int fd : fds)
                 sendSome(fd, chunkedUpload);
             return fds;
         },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             for (int fd : fds) {
                 const Received r = readUntilClosed(fd, prompt);
                 // The 411 must come from the head alone, before any credentials check or body
                 // read.
                 EXPECT_EQ(statusLine(r.bytes), "HTTP/1.1 411 Length Required");
                 EXPECT_TRUE(r.closed) << "the rest of the body is never read";
             }
         }},
        {"an upload longer than the limit",
         [](RunningStandin& s) {
             std::vector<int> fds = openIdle(s.service.ports().file, 1);
             // States a body of 1073741824 bytes, 2 to the 30th, yet sends only 64 KiB; the 413
             // must come from the stated length, not from bytes received.
             sendSome(fds[0], "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1073741824\r\n"
                              "Content-Type: multipart/form-data; boundary=b\r\n\r\n" +
                                  std::string(65536, 'x'));
             return fds;
         },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             const Received r = readUntilClosed(fds[0], prompt);
             EXPECT_EQ(statusLine(r.bytes), "HTTP/1.1 413 Payload Too Large");
             EXPECT_TRUE(r.closed);
         }},
        {"a JSON body of no stated length",
         [](RunningStandin& s) {
             // A POST to the plain HTTP port whose JSON body follows a head with no
             // Content-Length.
             std::vector<int> fds = openIdle(s.service.ports().http, 1);
             sendSome(fds[0], "POST /v2/app/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n{\"version\":1}");
             return fds;
         },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             const Received r = readUntilClosed(fds[0], prompt);
             EXPECT_EQ(statusLine(r.bytes), "HTTP/1.1 411 Length Required");
             // Besides the 411 status line, the answer carries a JSON error with err 90, the same
             // number the file server uses to refuse an upload.
             EXPECT_NE(r.bytes.find("\"err\":90"), std::string::npos) << r.bytes;
         }},
        {"80 idle connections to the security port",
         [](RunningStandin& s) { return openIdle(s.service.ports().security, 80); },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             // Marked as waiting for a deadline, so the second attack test runs it under the short
             // one, which lies well inside the prompt bound.
             EXPECT_EQ(countClosed(fds, prompt), fds.size()) << "dropped at the head deadline";
         },
         true},
        {"8 clients that trickle header lines",
         [](RunningStandin& s) {
             // Sends only the request line, so each head stays open for the header lines the check
             // trickles in.
             std::vector<int> fds = openIdle(s.service.ports().security, 8);
             for (int fd : fds)
                 sendSome(fd, "POST /v2/login HTTP/1.1\r\n");
             return fds;
         },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             // A line every 200 ms keeps no connection past the deadline for the whole head.
             std::size_t closed = 0;
             // At most 5 × 60 = 300 rounds of roughly 200 ms, about the prompt bound, and it stops
             // early once every socket is counted closed; the count is reset each round so it
             // reflects the latest round only.
             for (int round = 0; round < 5 * kPromptSeconds && closed < fds.size(); ++round) {
                 closed = 0;
                 for (int fd : fds) {
                     // A failed send or a close seen within 1 ms both count the connection as
                     // closed.
                     if (!sendSome(fd, "X-Slow: 1\r\n") || readUntilClosed(fd, milliseconds(1)).closed)
                         ++closed;
                 }
                 // The pause between header lines; reading the first socket waits up to 200 ms and
                 // returns at once if that socket closes.
                 readUntilClosed(fds[0], milliseconds(200));
             }
             // Confirms within the prompt bound that every trickling client was in the end
             // dropped, which the loop alone does not assert.
             EXPECT_EQ(countClosed(fds, prompt), fds.size());
         },
         true},
        {"more idle connections than the listener lets wait",
         [](RunningStandin& s) { return openIdle(s.service.ports().http, 100); },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             // The 36 longest waiting make room; the rest wait for a deadline out of reach.
             std::vector<int> oldest(fds.begin(), fds.begin() + 36);
             EXPECT_EQ(countClosed(oldest, prompt), oldest.size());
             // The newest connection must still be open: the listener makes room by dropping the
             // longest waiting, not by refusing new ones.
             EXPECT_FALSE(readUntilClosed(fds.back(), milliseconds(1)).closed);
         }},
        {"500 silent long connections",
         [](RunningStandin& s) { return openIdle(s.service.ports().socket, 500); },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             EXPECT_EQ(countClosed(fds, prompt), fds.size()) << "dropped at the authentication deadline";
         },
         true},
        {"a chat message that fits the sender's frame but not a recipient's",
         [](RunningStandin& s) {
             // Under the sender's key few "/" of its frame are escaped; under another, many may be.
             const auto sender = s.login("13900000011", "parent11");
             // The sender's session is made over HTTPS first; the raw connection then
             // authenticates with it and sends the oversized message in the same write.
             std::vector<int> fds = openIdle(s.service.ports().socket, 1);
             // A 20000-character content of plain letters, addressed to uid 10001, with a hash the
             // check then looks for in the messages table.
             const std::string json = R"({"destId":10001,"destType":0,"hash":"h-long","content":")" +
                                      std::string(20000, 'x') + "\"}";
             // The payload key is the MD5 hex of the MD5 hex of the sender's password; its 32
             // characters split into the first 16 as the AES key and the last 16 as the IV.
             const std::string key = crypto::md5Hex(crypto::md5Hex("parent11"));
             const auto sealed = crypto::AES128CBCOperation(crypto::Operation::Encrypt,
                                                            foundation::Data(json.begin(), json.end()),
                                                            key.substr(0, 16), key.substr(16));
             // Two frames back to back: the 444 authentication and then the code 200 chat frame
             // whose data is the Base64 of the sealed message.
             sendSome(fds[0],
                      socketFrame(
                          Value::object({{"code", 444}, {"ssid", sender.ssid}, {"data", Value::object({})}}),
                          kPassPhrase) +
                          socketFrame(Value::object({{"code", 200},
                                                     {"ssid", sender.ssid},
                                                     {"data", foundation::base64::encode(sealed.value())}}),
                                      kPassPhrase));
             return fds;
         },
         [prompt](RunningStandin& s, std::vector<int>& fds) {
             // The first answer is the authentication reply, so the refusal that follows is known
             // to come from the message and not from a failed log-in.
             EXPECT_EQ(socketAnswer(fds[0], kPassPhrase, prompt)["err"], Value(-1)) << "authenticated";
             const Value refused = socketAnswer(fds[0], kPassPhrase, prompt);
             EXPECT_EQ(refused["code"], Value(200));
             // A prompt err 90 shows the message was refused outright instead of left waiting for
             // delivery.
             EXPECT_EQ(refused["err"], Value(90)) << "refused, never stuck at the head of a queue";
             // No row with the test's hash means the refused message was not stored either.
             EXPECT_TRUE(s.service.store().query("SELECT id FROM messages WHERE hash='h-long'")->empty());
         }},
        {"long connections past the cap",
         [](RunningStandin& s) { return openIdle(s.service.ports().socket, 300); },
         [prompt](RunningStandin&, std::vector<int>& fds) {
             // The cap (200 here) closes the oldest that never authenticated.
             std::vector<int> oldest(fds.begin(), fds.begin() + 90);
             // The 300 connections run 100 past the cap of 200; the check counts the first 90 of
             // them as closed.
             EXPECT_EQ(countClosed(oldest, prompt), oldest.size());
             EXPECT_FALSE(readUntilClosed(fds.back(), milliseconds(1)).closed);
         }},
    };
    return list;
}

// With every deadline out of reach, a log-in that waited for the attack to be dropped would
// not be answered within its bound: each one is served beside the attack.
TEST(StandinUnderAttack, ALogInIsServedWhileEachAttackHoldsItsConnections) {
    for (const auto& attack : attacks()) {
        SCOPED_TRACE(attack.name);
        TempDir dir;
        RunningStandin s(hostileSettings(dir.path, kLongDeadlineSeconds));
        ASSERT_TRUE(s.start());
        std::vector<int> fds = attack.start(s);
        ASSERT_FALSE(fds.empty());
        // The log-in runs while the attack's sockets are still held open.
        EXPECT_TRUE(logsIn(s, "13800000001", "teach001"));
        closeAll(fds);
    }
}

// Deadline attacks get the short deadline so their drop happens inside the prompt bound; limit and
// cap attacks keep the long one so a deadline cannot stand in for them.
TEST(StandinUnderAttack, EachAttackIsRefusedDroppedOrCappedAndLogInGoesOnAfterIt) {
    for (const auto& attack : attacks()) {
        SCOPED_TRACE(attack.name);
        TempDir dir;
        RunningStandin s(hostileSettings(dir.path, attack.waitsForADeadline ? kShortDeadlineSeconds
                                                                            : kLongDeadlineSeconds));
        ASSERT_TRUE(s.start());
        std::vector<int> fds = attack.start(s);
        ASSERT_FALSE(fds.empty());
        attack.check(s, fds);
        EXPECT_TRUE(logsIn(s, "202301010001", "stu0101"));
        closeAll(fds);
    }
}

// Faults of the stored state and the log-in, each with its sound outcome.
TEST(StandinHardening, SecretsSessionsAndGuessesAreKeptInBounds) {
    TempDir dir;
    // Nothing here waits for a deadline: none may cut a request short on a loaded machine.
    RunningStandin s(hostileSettings(dir.path, kLongDeadlineSeconds));
    ASSERT_TRUE(s.start());
    auto security = s.security();
    auto login = [&](const std::string& account, const std::string& password) {
        return postJson(*security, "/v2/login",
                        Value::object({{"account", account}, {"password", crypto::md5Hex(password)}}));
    };
    auto userErr = [&](const std::string& ssid) {
        return postJson(*security, "/v2/GetUserByUid",
                        Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", 10001}})}}))
            .body["err"];
    };
    // Runs raw SQL through the store's database; value() on a failed query fails the case rather
    // than returning rows.
    auto query = [&](const std::string& sql) {
        return s.service.store().withDatabase(
            [&](foundation::Database& db) { return db.query(sql).value(); });
    };
    // Keeps only the permission bits; a path that cannot be stat'ed gives -1, so a missing file
    // fails every comparison.
    auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };

    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the data folder is its owner's alone",
         [&] {
             const auto session = s.login("13900000001", "parent01");
             auto files = s.files();
             // The upload is built by hand: the location item picks circle, and the file item
             // carries only the PNG signature.
             httplib::MultipartFormDataItems items = {
                 {"location", "circle", "", ""},
                 {"filename", std::string("\x89PNG\r\n\x1A\n", 8), "a.png", "multipart/form-data"}};
             auto r = files->Post(
                 "/upload",
                 {{"Authorization", "Basic " + foundation::base64::encode("ssid:" + session.ssid)}}, items);
             ASSERT_TRUE(r);
             const Value answer = foundation::json::parse(r->body).value();
             // The folder must be 0700 and the database, its WAL file and each stored file 0600.
             EXPECT_EQ(mode(dir.path), 0700);
             EXPECT_EQ(mode(dir.path + "/standin.db"), 0600);
             EXPECT_EQ(mode(dir.path + "/standin.db-wal"), 0600);
             EXPECT_EQ(mode(dir.path + "/files/" + answer["key"].stringValue()), 0600);
         }},
        {"no digest is stored, only salted slow records",
         [&] {
             // The digest the client sends, and the MD5 of that digest, which is the chat payload
             // key, must appear in no column of any user row.
             const std::string digest = crypto::md5Hex("teach001");
             for (const auto& row : query("SELECT * FROM users"))
                 for (const auto& [column, value] : row.dict()) {
                     EXPECT_NE(value.stringValue(), digest) << column;
                     EXPECT_NE(value.stringValue(), crypto::md5Hex(digest)) << column;
                 }
             const auto records = query("SELECT passwordHash FROM users ORDER BY uid LIMIT 2");
             ASSERT_EQ(records.size(), 2u);
             // Records start with the scheme and the iteration count from hostileSettings, and two
             // users' records differ.
             EXPECT_EQ(records[0]["passwordHash"].text().rfind("pbkdf2-sha256$1000$", 0), 0u);
             EXPECT_NE(records[0]["passwordHash"], records[1]["passwordHash"]);
         }},
        {"a logged-out session keeps no key",
         [&] {
             const auto session = s.login("13800000002", "teach002");
             postJson(*security, "/v2/logout", Value::object({{"ssid", session.ssid}}));
             const auto rows = s.service.store().withDatabase([&](foundation::Database& db) {
                 return db.query("SELECT payloadKey, valid FROM sessions WHERE ssid=?", {session.ssid})
                     .value();
             });
             ASSERT_EQ(rows.size(), 1u);
             // The session row survives logout but its payload key is blanked, and the session is
             // then answered 30 like any invalid one.
             EXPECT_EQ(rows[0]["payloadKey"], Value(""));
             EXPECT_EQ(userErr(session.ssid), Value(30));
         }},
        {"wrong guesses lock the account, and the right password hears it is locked",
         [&] {
             // Five misses each answer 9; the sixth try answers 11 even with the right password,
             // and a wrong one also answers 11, so no password is checked while locked.
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(login("13900000002", "guess" + std::to_string(i)).body["state"], Value(9));
             EXPECT_EQ(login("13900000002", "parent02").body["state"], Value(11));
             EXPECT_EQ(login("13900000002", "guess5").body["state"], Value(11)) << "no guess is tried";
             EXPECT_EQ(login("13900000001", "parent01").body["state"], Value(0)) << "other accounts go on";
         }},
        {"wrong old passwords count into the same lock as the log-in's",
         [&] {
             const auto session = s.login("13800000002", "teach002");
             auto change = [&](const std::string& oldPassword) {
                 return postJson(*security, "/v2/updatePswOnline",
                                 Value::object({{"oldpassword", crypto::md5Hex(oldPassword)},
                                                {"password", crypto::md5Hex("teach002-new")},
                                                {"ssid", session.ssid}}))
                     .body["state"];
             };
             // Four wrong old passwords answer 7 and count toward the same lock, so one wrong
             // log-in makes the fifth miss.
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(change("guess" + std::to_string(i)), Value(7));
             EXPECT_EQ(login("13800000002", "guess4").body["state"], Value(9)) << "the fifth miss";
             EXPECT_EQ(change("teach002"), Value(11)) << "the right old password waits too";
             EXPECT_EQ(login("13800000002", "teach002").body["state"], Value(11));
         }},
        {"guessed activation codes lock the address after the same run, a right code too",
         [&] {
             const auto parent = s.login("13900000020", "parent20");
             auto lookup = [&](const std::string& code) {
                 return postJson(*security, "/v2/bindinfo", Value::object({{"type", 1}, {"qcode", code}}))
                     .body["state"];
             };
             auto bind = [&](const std::string& code) {
                 return postJson(
                            *security, "/v2/addbind",
                            Value::object({{"ssid", parent.ssid}, {"qcode", code}, {"relation", "妈妈"}}))
                     .body["state"];
             };
             // A right code looked up before the misses answers 0; three lookup misses and two
             // bind misses then make five, after which even the right code answers 11 and no
             // guardian row exists.
             EXPECT_EQ(lookup("3Z7CTYTPJ738"), Value(0)) << "a right code before the run";
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(lookup("GUESS000000" + std::to_string(i)), Value(10));
             EXPECT_EQ(bind("GUESS0000003"), Value(10));
             EXPECT_EQ(bind("GUESS0000004"), Value(10)) << "the fifth miss";
             EXPECT_EQ(lookup("3Z7CTYTPJ738"), Value(11));
             EXPECT_EQ(bind("3Z7CTYTPJ738"), Value(11));
             EXPECT_EQ(query("SELECT 1 FROM guardians WHERE parentUid = 10120").size(), 0u);
         }},
        {"a session past its lifetime is answered 30",
         [&] {
             const auto session = s.login("13800000003", "teach003");
             EXPECT_EQ(userErr(session.ssid), Value(0));
             // Moves the session's expiry one second into the past directly in the database.
             const core::Status moved = s.service.store().withDatabase([&](foundation::Database& db) {
                 return db.run("UPDATE sessions SET expiresAt=? WHERE ssid=?",
                               {static_cast<long long>(std::time(nullptr) - 1), session.ssid});
             });
             ASSERT_TRUE(moved);
             EXPECT_EQ(userErr(session.ssid), Value(30));
             const int fd = rawConnect(s.service.ports().socket);
             // This 444 frame has no data field; the expired session is still answered with err
             // 30.
             sendSome(fd, socketFrame(Value::object({{"code", 444}, {"ssid", session.ssid}}), kPassPhrase));
             EXPECT_EQ(socketAnswer(fd, kPassPhrase, std::chrono::seconds(kPromptSeconds))["err"], Value(30));
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Three misses lock for 60 seconds; the clock is a lambda returning now by reference, so the test
// moves time by hand.
TEST(StandinLoginThrottle, ALockRunsOutOnTimeAndASuccessStartsTheCountAgain) {
    auto now = std::chrono::steady_clock::time_point{};
    LoginThrottle throttle(3, std::chrono::seconds(60), [&] { return now; });
    throttle.failed("a");
    throttle.failed("a");
    // A success clears the two misses, so the next two leave the count at two, still unlocked.
    throttle.succeeded("a");
    throttle.failed("a");
    throttle.failed("a");
    EXPECT_FALSE(throttle.isLocked("a")) << "the success started the count again";
    throttle.failed("a");
    // The third miss since the success locks "a"; locks are per key, so "b" is unaffected.
    EXPECT_TRUE(throttle.isLocked("a"));
    EXPECT_FALSE(throttle.isLocked("b"));
    // At 30 s a miss during the lock; at 59 s still locked; at 60 s free, so the lock runs from
    // when it began and the retry neither lengthens it nor counts toward the next run, which is
    // why two misses after it leave "a" unlocked.
    now += std::chrono::seconds(30);
    throttle.failed("a"); // tried again while locked
    now += std::chrono::seconds(29);
    EXPECT_TRUE(throttle.isLocked("a"));
    now += std::chrono::seconds(1);
    EXPECT_FALSE(throttle.isLocked("a")) << "a try during the lock does not lengthen it";
    throttle.failed("a");
    throttle.failed("a");
    EXPECT_FALSE(throttle.isLocked("a")) << "nor count into the next run";
}

} // namespace
} // namespace standin::test
