// The store's memory of users and sessions, and data folders of older versions.

#include "StandinTestSupport.h"
#include "standin/StoreDirectory.h"

#include <gtest/gtest.h>
#include <tuple>

namespace standin::test {
namespace {

using foundation::Value;

TEST(StandinStore, KeptUserRowsFollowChangesAndSessionsEndAtOnce) {
    TempDir dir;
    auto store = Store::open(dir.path, StoreOptions{1000, 3600});
    ASSERT_TRUE(store);
    Store& s = **store;
    // The row is written straight into the database, not through the store's setters; the lookups
    // after it must still find it by uid and by account.
    ASSERT_TRUE(s.transaction([&](foundation::Database& db) {
        return db.run(
            "INSERT INTO users (uid,account,passwordHash,xm,nick,xbm,sjhm,utype) VALUES (?,?,?,?,?,?,?,?)",
            {7, "13800000007", s.passwordRecord(crypto::md5Hex("pw")), "Old", "n", 1, "", 2});
    }));
    ASSERT_EQ(s.userByUid(7)->xm, "Old");
    ASSERT_EQ(s.userByAccount("13800000007")->uid, 7);
    // This SQL change also goes around the store, so both kept lookups must show the new name and
    // the disabled flag afterwards.
    ASSERT_TRUE(s.transaction([](foundation::Database& db) {
        return db.run("UPDATE users SET xm='New', disabled=1 WHERE uid=7");
    }));
    EXPECT_EQ(s.userByUid(7)->xm, "New");
    EXPECT_TRUE(s.userByAccount("13800000007")->disabled);

    // The session is made from the client's MD5 digest; its payloadKey is the MD5 of that digest,
    // so MD5 is applied twice to "pw".
    const std::string ssid = s.createSession(7, crypto::md5Hex("pw")).value();
    ASSERT_TRUE(s.session(ssid));
    EXPECT_EQ(s.session(ssid)->payloadKey, crypto::md5Hex(crypto::md5Hex("pw")));
    // Ending a session succeeds once; the second call for the same ssid returns false.
    EXPECT_TRUE(s.endSession(ssid));
    EXPECT_FALSE(s.session(ssid)) << "a session read before its log-out is not remembered past it";
    EXPECT_FALSE(s.endSession(ssid));
}

// However often one user logs in, his rows stay bounded: the ended ones go at his next
// log-in, and past the bound the oldest live one ends.
TEST(StandinStore, OneUsersSessionRowsStayBoundedHoweverOftenHeLogsIn) {
    TempDir dir;
    StoreOptions options{1000, 3600};
    // With three live sessions per user, the fourth log-in has to end one.
    options.sessionsPerUser = 3;
    auto store = Store::open(dir.path, options);
    ASSERT_TRUE(store);
    Store& s = **store;
    ASSERT_TRUE(s.transaction([&](foundation::Database& db) {
        return db.run(
            "INSERT INTO users (uid,account,passwordHash,xm,nick,xbm,sjhm,utype) VALUES (?,?,?,?,?,?,?,?)",
            {7, "13800000007", s.passwordRecord(crypto::md5Hex("pw")), "Old", "n", 1, "", 2});
    }));
    // Counts uid 7's session rows. n stays -1 if the query fails, so a failed query can never pass
    // as a real count.
    const auto rows = [&] {
        std::int64_t n = -1;
        EXPECT_TRUE(s.transaction([&](foundation::Database& db) -> core::Status {
            auto r = db.query("SELECT count(*) AS n FROM sessions WHERE uid=7");
            if (!r) return r.error();
            n = r->front()["n"].integerValue();
            return {};
        }));
        return n;
    };
    const auto logIn = [&] { return s.createSession(7, crypto::md5Hex("pw")).value(); };
    const std::string first = logIn();
    // Twenty sessions made and ended at once. If ended rows were kept, the table would hold more
    // than twenty rows for this user.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(s.endSession(logIn()));
    const std::string second = logIn();
    // Trace: first is live, the twenty ended rows go at the next log-in, and second is added,
    // giving 2 rows.
    EXPECT_EQ(rows(), 2) << "the ended sessions are gone";
    EXPECT_EQ(s.sessionsOf(7), (std::vector<std::string>{first, second}));

    // third brings the live count to the bound of 3. fourth would make 4, so the oldest live one,
    // first, ends and 3 rows stay, listed in creation order.
    const std::string third = logIn(), fourth = logIn();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(s.sessionsOf(7), (std::vector<std::string>{second, third, fourth}))
        << "past the bound the oldest live session ends";
}

// The friend pass and the group pass read separate queues: each in id order, a page at a
// time, whatever of the other type waits between them.
TEST(StandinStore, EachRecipientWaitsInAQueuePerDestinationType) {
    TempDir dir;
    auto store = Store::open(dir.path, StoreOptions{1000, 3600});
    ASSERT_TRUE(store);
    StoreDirectory directory(**store);
    std::vector<std::int64_t> stored;
    // Friend messages (type 0, to user 1) are interleaved with group messages (type 1, to 900).
    // Every one lists user 1 as its only recipient, so both queues belong to the same user.
    for (const int destType : {0, 1, 1, 0, 1, 0}) {
        ChatMessage m;
        m.senderId = 9;
        m.destId = destType == 0 ? 1 : 900;
        m.destType = destType;
        m.content = "m";
        // Each message gets its own hash, so no two messages share one.
        m.hash = "h" + std::to_string(stored.size());
        m.sendTime = "2024-01-01 00:00:00";
        const auto id = directory.storeMessage(m, {1});
        ASSERT_TRUE(id);
        stored.push_back(*id);
    }
    const auto page = [&](int destType, std::size_t limit) {
        std::vector<std::int64_t> out;
        const auto messages = directory.undeliveredMessages(1, destType, limit);
        if (messages)
            for (const auto& m : *messages)
                out.push_back(m.id);
        return out;
    };
    // A page of two friend messages skips the group messages stored between them: indexes 0 and 3,
    // not 0 and 1.
    EXPECT_EQ(page(0, 2), (std::vector<std::int64_t>{stored[0], stored[3]}));
    EXPECT_EQ(page(1, 100), (std::vector<std::int64_t>{stored[1], stored[2], stored[4]}));
    // An acknowledgement counts its ids of either type, and each only once.
    EXPECT_EQ(directory.markDelivered(1, {stored[0], stored[1], stored[0]}).value(), 2u);
    EXPECT_EQ(page(0, 100), (std::vector<std::int64_t>{stored[3], stored[5]}));
    EXPECT_EQ(page(1, 100), (std::vector<std::int64_t>{stored[2], stored[4]}));
    // Drops stored[2] from user 1's group queue only, while stored[4] stays.
    EXPECT_TRUE(directory.dropUndeliverable(1, stored[2]));
    EXPECT_EQ(page(1, 100), std::vector<std::int64_t>{stored[4]});
    EXPECT_TRUE(directory.undeliveredMessages(2, 0, 100)->empty()) << "another recipient has nothing waiting";
}

// Builds a data folder with the older schema: a plain "passwordMd5" column and activation codes
// with no "type".
TEST(StandinStore, AnOlderDataFolderIsMigratedOnOpening) {
    TempDir dir;
    const std::string digest = crypto::md5Hex("teach001");
    {
        auto db = foundation::Database::open(dir.path + "/standin.db");
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(
            "CREATE TABLE users (uid INTEGER PRIMARY KEY, account TEXT NOT NULL UNIQUE, passwordMd5 TEXT NOT "
            "NULL,"
            " xm TEXT NOT NULL, nick TEXT NOT NULL, xbm INTEGER NOT NULL, sjhm TEXT NOT NULL, utype INTEGER "
            "NOT NULL,"
            " icon TEXT NOT NULL DEFAULT '', topIcon TEXT NOT NULL DEFAULT '', xjh TEXT NOT NULL DEFAULT '',"
            " schoolId INTEGER, classId INTEGER, disabled INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE sessions (ssid TEXT PRIMARY KEY, uid INTEGER NOT NULL, createdAt TEXT NOT NULL,"
            " valid INTEGER NOT NULL DEFAULT 1);"
            "CREATE TABLE devices (deviceID TEXT PRIMARY KEY, uid INTEGER NOT NULL, deviceToken TEXT NOT "
            "NULL,"
            " appVersion TEXT NOT NULL, systemVersion TEXT NOT NULL, deviceModel TEXT NOT NULL,"
            " updatedAt TEXT NOT NULL);"
            "CREATE TABLE activationCodes (code TEXT PRIMARY KEY, studentUid INTEGER NOT NULL,"
            " valid INTEGER NOT NULL);"
            "CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, sender INTEGER NOT NULL,"
            " destId INTEGER NOT NULL, destType INTEGER NOT NULL, msgType INTEGER NOT NULL, content TEXT NOT "
            "NULL, hash TEXT NOT NULL, sendTime TEXT NOT NULL);"
            "CREATE TABLE deliveries (messageId INTEGER NOT NULL, recipient INTEGER NOT NULL,"
            " delivered INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (messageId, recipient));"));
        ASSERT_TRUE((*db)->run("INSERT INTO users (uid,account,passwordMd5,xm,nick,xbm,sjhm,utype) "
                               "VALUES (1,'13800000001',?,'X','x',1,'',2)",
                               {digest}));
        ASSERT_TRUE((*db)->run("INSERT INTO sessions VALUES ('s1',1,'2024-01-01 00:00:00',1)"));
        ASSERT_TRUE((*db)->run("INSERT INTO devices VALUES ('D',1,'t','1','1','m','2024-01-01 00:00:00')"));
        ASSERT_TRUE((*db)->run("INSERT INTO activationCodes VALUES ('PB1',1,1)"));
        // Waiting for user 1: a friend's message, a group's, and a friend's delivered already.
        for (const auto& [id, destType, delivered] : {std::tuple{1, 0, 0}, {2, 1, 0}, {3, 0, 1}}) {
            ASSERT_TRUE((*db)->run("INSERT INTO messages VALUES (?,9,?,?,0,'m','h','2024-01-01 00:00:00')",
                                   {id, destType == 0 ? 1 : 900, destType}));
            ASSERT_TRUE((*db)->run("INSERT INTO deliveries VALUES (?,1,?)", {id, delivered}));
        }
    }
    // Store::open with default options has to migrate the folder and still open it.
    auto store = Store::open(dir.path);
    ASSERT_TRUE(store) << store.error().message;
    const auto user = (*store)->userByUid(1);
    ASSERT_TRUE(user);
    // The migrated hash record still matches the old plain digest, and does not match any other
    // digest.
    EXPECT_TRUE(Store::digestMatches(digest, user->passwordHash));
    EXPECT_FALSE(Store::digestMatches(crypto::md5Hex("other"), user->passwordHash));
    EXPECT_EQ((*store)->session("s1")->payloadKey, crypto::md5Hex(digest)) << "a live session keeps working";
    // Recording a device for another uid under the old device id "D" must succeed on the migrated
    // devices table.
    EXPECT_TRUE((*store)->recordDevice(2, Value::object({{"deviceID", "D"}})));
    const auto rows = (*store)->withDatabase(
        [](foundation::Database& db) { return db.query("SELECT * FROM users WHERE uid=1").value(); });
    // The old column is gone after migration, not just left beside the new one.
    EXPECT_FALSE(rows.front().contains("passwordMd5"));
    const auto codes = (*store)->withDatabase(
        [](foundation::Database& db) { return db.query("SELECT type FROM activationCodes").value(); });
    EXPECT_EQ(codes.front()["type"], Value(1)) << "the codes of older folders are parents' codes";

    // The waiting messages stay in the queue of their destination type.
    StoreDirectory directory(**store);
    const auto ids = [&](int destType) {
        std::vector<std::int64_t> out;
        const auto messages = directory.undeliveredMessages(1, destType, 100);
        if (messages)
            for (const auto& m : *messages)
                out.push_back(m.id);
        return out;
    };
    // Message 3 was already delivered, so only 1 waits in the friend queue and 2 in the group
    // queue.
    EXPECT_EQ(ids(0), std::vector<std::int64_t>{1});
    EXPECT_EQ(ids(1), std::vector<std::int64_t>{2});
}

} // namespace
} // namespace standin::test
