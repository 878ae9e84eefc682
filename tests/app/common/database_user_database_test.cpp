/*
 * Drives the log-in steps of a user's storage and checks what they leave on disk and in
 * `UserData`: the uid-named directory under the documents folder, the SQLite tables of the schema
 * fixture, and the settings and map plists. The `logIn` helper runs `dataBase`, `createDBTable`,
 * `insertData` and the loads in that order. `dataBase` opens the database that the later steps
 * use, and `insertData` writes the UserInfo row whose password column the shared
 * `PasswordHashWriter` later fills in on its own. The tests cover repeated log-ins of one user,
 * two users, refused user ids, the slow password hash and the reads of the last message id and the
 * friend list.
 */
#include "common/environment/AppEnvironment.h"
#include "common/security/PasswordHash.h"
#include "common/session/UserData.h"
#include "common/storage/PasswordHashWriter.h"
#include "common/storage/PlistFileDictionary.h"
#include "common/storage/UserDatabase.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "tests/support/app_test.h"
#include "tests/support/io_wait.h"
#include "tests/support/user_schema_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace school;

namespace {

using foundation::FileManager;
using foundation::PropertyList;
using foundation::Value;

// Each call to `logIn` makes a fresh `UserData`, so two log-ins of the same uid share only what
// the first left on disk.
class UserDatabaseTest : public school::test::AppTest {
protected:
    // A log-in of this user as the main tab bar completes it.
    std::shared_ptr<UserData> logIn(const std::string& uid, const std::string& password = "pw-1234") {
        auto user = std::make_shared<UserData>();
        user->identity().uid = uid;
        user->identity().account = "acc" + uid;
        user->setPassword(password);
        user->identity().xm = "张三";
        user->identity().utype = Value(1);
        // The database must open before tables are made or the user row is inserted. The five
        // loads then read their plists, and on a first log-in they also write them with their
        // defaults.
        UserDatabase files(user);
        EXPECT_TRUE(files.dataBase());
        files.createDBTable();
        files.insertData();
        files.loadFriendList();
        files.loadUserSetting();
        files.loadGroupInfoDic();
        files.loadUidXmInfoDic();
        files.loadUidNickInfoDic();
        files.loadAppInfoDic();
        return user;
    }

    // The per-user directories are made under this folder, each named by the uid.
    std::string documents() const { return foundation::Paths::documentsDirectory(); }
};

TEST_F(UserDatabaseTest, AFirstLogInMakesTheDirectoryTheTablesAndTheFiles) {
    auto user = logIn("1001");
    const std::string dir = documents() + "/1001";
    EXPECT_EQ(user->paths().dbDir, dir);
    EXPECT_EQ(user->paths().dbPath, dir + "/1001.db");
    ASSERT_TRUE(user->db);

    // The tables are those of the fixture's statements, in their order. SQLite keeps each
    // table's statement without "IF NOT EXISTS".
    auto rows =
        user->db->query("SELECT sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY rowid");
    ASSERT_TRUE(rows);
    // The tables are listed in rowid order, which is the order they were created in, so both the
    // count and each statement are checked against the fixture in sequence.
    ASSERT_EQ(rows->size(), school::test::kUserSchema.size());
    for (std::size_t i = 0; i < school::test::kUserSchema.size(); ++i) {
        std::string expected = school::test::kUserSchema[i];
        // Removes the 14 characters of "IF NOT EXISTS ". Each fixture statement must contain that
        // phrase, or `find` gives npos and `erase` throws `std::out_of_range`.
        expected.erase(expected.find("IF NOT EXISTS "), 14);
        EXPECT_EQ((*rows)[i]["sql"].text(), expected) << "statement " << i + 1;
    }

    EXPECT_EQ(user->paths().settingPath, dir + "/setting.plist");
    // The settings file is made with the defaults, and the same defaults are loaded into memory.
    EXPECT_EQ(user->settingDic, UserDatabase::defaultSettings());
    EXPECT_EQ(*PropertyList::readFile(user->paths().settingPath), UserDatabase::defaultSettings());
    // Each of the four maps starts empty in memory and in its file, and each file path lies inside
    // the user's directory.
    for (const auto& [path, map] : {std::pair{user->paths().groupInfoDicPath, user->contacts().groupInfoDic},
                                    {user->paths().UidXmInfoDicPath, user->contacts().UidXmInfoDic},
                                    {user->paths().UidNickInfoDicPath, user->contacts().UidNickInfoDic},
                                    {user->paths().appInfoDicPath, user->appInfoDic}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(path.rfind(dir + "/", 0), 0u);
        EXPECT_EQ(map, Value(foundation::Dictionary{}));
        EXPECT_EQ(*PropertyList::readFile(path), Value(foundation::Dictionary{}));
    }
    EXPECT_EQ(user->paths().groupInfoDicPath, dir + "/GroupInfo.plist");
    EXPECT_EQ(user->paths().UidXmInfoDicPath, dir + "/UidXmInfo.plist");
    EXPECT_EQ(user->paths().UidNickInfoDicPath, dir + "/UidNickInfo.plist");
    EXPECT_EQ(user->paths().appInfoDicPath, dir + "/appInfo.plist");
}

TEST_F(UserDatabaseTest, ASecondLogInKeepsRowsAndFilesAndReplacesTheUserRow) {
    auto first = logIn("1001");
    // A message row that the second log-in must leave in place.
    ASSERT_TRUE(first->db->run("INSERT INTO Msg (msgid, content) VALUES (?, ?)", {Value(7), Value("hi")}));
    // Settings as the "me" tab leaves them, and a map the chat filled.
    Value settings = UserDatabase::defaultSettings();
    // Removing "s9" and changing "s1" makes the saved settings differ from the defaults. Equality
    // after the second log-in then shows the file is read as it is, not merged with the defaults.
    settings.dict().erase("s9");
    settings.set("s1", "NO");
    ASSERT_TRUE(PropertyList::writeFile(first->paths().settingPath, settings));
    const Value names = Value::object({{"1002", "李四"}});
    ASSERT_TRUE(PropertyList::writeFile(first->paths().UidXmInfoDicPath, names));
    // As a database made before the indexes of Msg.
    ASSERT_TRUE(
        first->db->exec("DROP INDEX MsgByConversation; DROP INDEX MsgById; DROP INDEX MsgByDestination"));
    // Closes the first handle before the same file is opened again.
    first->db.reset();

    auto second = logIn("1001");
    EXPECT_EQ(second->settingDic, settings); // "s9" stays missing
    EXPECT_EQ(second->contacts().UidXmInfoDic, names);
    auto msgs = second->db->query("SELECT content FROM Msg");
    ASSERT_TRUE(msgs);
    ASSERT_EQ(msgs->size(), 1u);
    // Two `insertData` calls leave a single UserInfo row, and the uid is kept as the integer 1001.
    auto users = second->db->query("SELECT uid, account FROM UserInfo");
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ((*users)[0]["uid"], Value(1001));
    auto index = second->db->query(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Msg' ORDER BY name");
    ASSERT_TRUE(index);
    // Rows are ordered by name, so MsgByDestination sorts before MsgById.
    EXPECT_EQ(*index, (std::vector<Value>{Value::object({{"name", "MsgByConversation"}}),
                                          Value::object({{"name", "MsgByDestination"}}),
                                          Value::object({{"name", "MsgById"}})}))
        << "made again at the opening";
    // The database that was opened again runs in write-ahead-log mode.
    auto journal = second->db->query("PRAGMA journal_mode");
    ASSERT_TRUE(journal && !journal->empty());
    EXPECT_EQ((*journal)[0]["journal_mode"].stringValue(), "wal");
}

TEST_F(UserDatabaseTest, TwoUsersKeepSeparateFiles) {
    auto a = logIn("1001");
    ASSERT_TRUE(a->db->run("INSERT INTO Msg (msgid, content) VALUES (?, ?)", {Value(1), Value("for a")}));
    auto b = logIn("1002");
    EXPECT_NE(a->paths().dbDir, b->paths().dbDir);
    auto rows = b->db->query("SELECT * FROM Msg");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
}

TEST_F(UserDatabaseTest, ThePasswordColumnHoldsASlowSaltedHash) {
    auto user = logIn("1001", "pw-1234");
    auto writer = AppEnvironment::current().instance<PasswordHashWriter>();
    // The hash is written off the main thread, so the run loop turns until the writer is idle,
    // within the I/O wait limit.
    ASSERT_TRUE(loop.runUntil([&] { return !writer->busy(); }, test_support::kIoWait));
    auto rows = user->db->query("SELECT pwd FROM UserInfo");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    const std::string stored = (*rows)[0]["pwd"].text();
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u);
    // The stored value must not contain the plain MD5 hex of the password anywhere.
    EXPECT_EQ(stored.find(crypto::md5Hex(std::string("pw-1234"))), std::string::npos);
    EXPECT_TRUE(PasswordHash::verify("pw-1234", stored));
    EXPECT_FALSE(PasswordHash::verify("pw-1235", stored));
    // Salted: the same password hashes differently each time.
    EXPECT_NE(PasswordHash::make("pw-1234"), stored);

    const std::string digest = crypto::md5Hex(std::string("pw-1234"));
    // Malformed values that must all fail to verify: empty, a bare digest, zero and very large
    // iteration counts, a salt that is not Base64, another scheme name, and an extra field.
    for (const std::string& bad :
         {std::string(), digest, std::string("pbkdf2-sha256$0$AAAA$AAAA"),
          std::string("pbkdf2-sha256$999999999$AAAA$AAAA"), std::string("pbkdf2-sha256$10$@@@@$AAAA"),
          std::string("md5$1$AAAA$AAAA"), stored + "$extra"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PasswordHash::verify("pw-1234", bad));
    }
}

// The hash is made off the main thread, once per digest: logging in again with the same
// password keeps the row's hash, a new password brings a new one, and of two digests asked
// for in a row the newer is the one written.
TEST_F(UserDatabaseTest, ThePasswordHashIsMadeOncePerDigest) {
    auto writer = AppEnvironment::current().instance<PasswordHashWriter>();
    // Gives "(no row)" when the query fails or does not find exactly one row for the user's uid.
    auto pwdOf = [](const std::shared_ptr<UserData>& user) {
        auto rows = user->db->query("SELECT pwd FROM UserInfo WHERE uid = ?", {Value(user->identity().uid)});
        return rows && rows->size() == 1 ? (*rows)[0]["pwd"].stringValue() : std::string("(no row)");
    };

    auto user = logIn("1001", "pw-1234");
    // Right after the log-in the writer is still at work, which shows the hash is not made inside
    // `logIn`.
    EXPECT_TRUE(writer->busy());
    ASSERT_TRUE(loop.runUntil([&] { return !writer->busy(); }, test_support::kIoWait));
    const std::string first = pwdOf(user);
    EXPECT_TRUE(PasswordHash::verify("pw-1234", first));

    user = logIn("1001", "pw-1234");
    EXPECT_FALSE(writer->busy()) << "the same digest is not hashed again";
    EXPECT_EQ(pwdOf(user), first);

    // Two log-ins with new passwords follow without turning the loop. The row keeps the first hash
    // until the loop runs, and then only the newer password, 9999, verifies.
    logIn("1001", "pw-5678");
    user = logIn("1001", "pw-9999");
    EXPECT_EQ(pwdOf(user), first) << "the row keeps its hash until the new one is made";
    ASSERT_TRUE(loop.runUntil([&] { return !writer->busy(); }, test_support::kIoWait));
    const std::string last = pwdOf(user);
    EXPECT_TRUE(PasswordHash::verify("pw-9999", last));
    EXPECT_FALSE(PasswordHash::verify("pw-5678", last));
}

TEST_F(UserDatabaseTest, OnlyADigitUserIdNamesADirectory) {
    // Ids that are empty, climb out of the folder, contain a slash, letters, only dots, or a
    // leading space are all refused. The stale directory is cleared, no handle is opened, and no
    // settings path is set.
    for (const char* uid : {"", "../1001", "10/01", "12a", "..", " 1001"}) {
        SCOPED_TRACE(uid);
        auto user = std::make_shared<UserData>();
        user->paths().dbDir = "stale";
        user->identity().uid = uid;
        UserDatabase files(user);
        EXPECT_FALSE(files.dataBase());
        EXPECT_FALSE(user->db);
        EXPECT_TRUE(user->paths().dbDir.empty());
        files.loadUserSetting();
        EXPECT_TRUE(user->paths().settingPath.empty());
    }
    // No refused id left any file or folder in the documents folder.
    EXPECT_TRUE(FileManager::contentsOfDirectory(documents())->empty());
}

TEST_F(UserDatabaseTest, ARefusedUserIdLeavesNoFileOfTheUserBefore) {
    for (const char* uid : {"../1001", "12a", ""}) {
        SCOPED_TRACE(uid);
        auto user = logIn("1001");
        const Value settings = user->settingDic;
        ASSERT_FALSE(PlistFileDictionary::rememberedPath().empty());

        // The next log-in, as the main tab bar runs it, for an id that names no folder.
        user->db.reset();
        user->identity().uid = uid;
        UserDatabase files(user);
        EXPECT_FALSE(files.dataBase());
        files.loadUserSetting();
        files.loadGroupInfoDic();
        files.loadUidXmInfoDic();
        files.loadUidNickInfoDic();
        files.loadAppInfoDic();
        for (const auto& [path, map] : {std::pair{user->paths().settingPath, user->settingDic},
                                        {user->paths().groupInfoDicPath, user->contacts().groupInfoDic},
                                        {user->paths().UidXmInfoDicPath, user->contacts().UidXmInfoDic},
                                        {user->paths().UidNickInfoDicPath, user->contacts().UidNickInfoDic},
                                        {user->paths().appInfoDicPath, user->appInfoDic}}) {
            // Every path is cleared and every map is nil, so nothing still points into 1001's
            // folder.
            EXPECT_TRUE(path.empty()) << path;
            EXPECT_TRUE(map.isNil());
        }
        EXPECT_TRUE(PlistFileDictionary::rememberedPath().empty());

        // A change through the remembered path now writes nowhere: 1001's file is as it was.
        Value changed = Value::object({});
        // With the remembered path cleared, a write through it is refused. Both of 1001's files
        // still read exactly as they were.
        EXPECT_FALSE(PlistFileDictionary::setObjectForFile(changed, Value("NO"), "s2"));
        EXPECT_EQ(*PropertyList::readFile(documents() + "/1001/appInfo.plist"),
                  Value(foundation::Dictionary{}));
        EXPECT_EQ(*PropertyList::readFile(documents() + "/1001/setting.plist"), settings);
    }
}

TEST_F(UserDatabaseTest, TheLastMessageIdIsTheLargest) {
    auto user = logIn("1001");
    UserDatabase files(user);
    user->unread().lastMsgID = "kept";
    // With no rows in Msg, the last id keeps its previous value.
    files.seleceLastMsgId();
    EXPECT_EQ(user->unread().lastMsgID, "kept");

    for (int id : {5, 12, 9})
        ASSERT_TRUE(user->db->run("INSERT INTO Msg (msgid) VALUES (?)", {Value(id)}));
    files.seleceLastMsgId();
    // The result is the largest id, 12, not the last one inserted, 9.
    EXPECT_EQ(user->unread().lastMsgID, "12");
}

TEST_F(UserDatabaseTest, TheFriendListComesFromTheLastRow) {
    auto user = logIn("1001");
    UserDatabase files(user);
    const Value older = Value::array({Value::object({{"uid", 1}})});
    const Value newer = Value::array({Value::object({{"uid", 2}, {"xm", "王五"}}),
                                      Value::object({{"xm", "no id"}}), Value::object({{"uid", "3"}})});
    for (const auto& list : {older, newer})
        ASSERT_TRUE(user->db->run("INSERT INTO FriendList (list) VALUES (?)",
                                  {Value(*foundation::KeyedArchive::archive(list))}));
    files.loadFriendList();
    EXPECT_EQ(user->contacts().allFriendListArray, newer);
    // The uid array takes only items that carry a uid and keeps each uid's own type: the number 2
    // and the string "3".
    EXPECT_EQ(user->contacts().allFriendUIDArray, Value::array({2, "3"}));

    // A row that does not unpack leaves no friends.
    ASSERT_TRUE(
        user->db->run("INSERT INTO FriendList (list) VALUES (?)", {Value(foundation::Data{1, 2, 3})}));
    // A last row that does not unpack empties both arrays instead of keeping the previous list.
    files.loadFriendList();
    EXPECT_TRUE(user->contacts().allFriendListArray.items().empty());
    EXPECT_TRUE(user->contacts().allFriendUIDArray.items().empty());
}

} // namespace
