/*
 * Opens and prepares the signed-in user's own storage: a database file Documents/<uid>/<uid>.db
 * and the plist files in that folder. dataBase() comes first: it checks the uid, sets dbDir and
 * dbPath, and opens the database in write-ahead-log mode. createDBTable() then makes the tables
 * and indexes, insertData() writes the UserInfo row, and the load methods read or create the
 * settings, name maps, app info and friend list into the shared UserData. Password hashes are left
 * to the environment's PasswordHashWriter, which writes them later.
 */
#include "common/storage/UserDatabase.h"

#include "common/environment/AppEnvironment.h"
#include "common/session/UserData.h"
#include "common/session/WebVoiceFiles.h"
#include "common/storage/DataPacker.h"
#include "common/storage/MessageStore.h"
#include "common/storage/PasswordHashWriter.h"
#include "common/storage/PlistFileDictionary.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

namespace school {

using foundation::Array;
using foundation::Dictionary;
using foundation::FileManager;
using foundation::format;
using foundation::PropertyList;
using foundation::Value;

// Every statement is CREATE TABLE IF NOT EXISTS. Running the list on an existing database adds
// only missing tables and never changes the columns of one already there.
const std::array<const char*, UserDatabase::kTableCount>& UserDatabase::schema() {
    static const std::array<const char*, kTableCount> statements = {
        "CREATE TABLE IF NOT EXISTS UserInfo (uid INTEGER PRIMARY KEY,xm,account TEXT UNIQUE,pwd TEXT, icon "
        "TEXT, "
        "utype TEXT, nickname TEXT, sjhm TEXT, xbm TEXT)",
        "CREATE TABLE IF NOT EXISTS ClassStuList (id INTEGER PRIMARY KEY AUTOINCREMENT,classId INTEGER,uid "
        "INTEGER "
        "UNIQUE, xm TEXT, status TEXT,icon TEXT)",
        "CREATE TABLE IF NOT EXISTS Msg (msgid INTEGER,uid INTEGER,xm TEXT,content TEXT,msgType INTEGER, "
        "destId "
        "INTEGER,destType INTEGER,showTime TEXT,isSuccess TEXT,sendTime TEXT,hash TEXT,with INTEGER)",
        "CREATE TABLE IF NOT EXISTS BindStuList (uid INTEGER PRIMARY KEY,relation TEXT,status INTEGER, xbm "
        "INTEGER,xjh INTEGER,xm TEXT,icon TEXT)",
        "CREATE TABLE IF NOT EXISTS Blog (postId INTEGER PRIMARY KEY,uid INTEGER,xm TEXT,nick TEXT,icon "
        "TEXT,coverImg TEXT,range TEXT,list BLOB, content TEXT,files BLOB,isSuccess TEXT,sendTime "
        "TEXT,rateCnt)",
        "CREATE TABLE IF NOT EXISTS personalBlog (postId INTEGER PRIMARY KEY,uid INTEGER,xm TEXT,nick "
        "TEXT,icon "
        "TEXT,range TEXT,list BLOB, content TEXT,files BLOB,sendTime TEXT,rateCnt)",
        "CREATE TABLE IF NOT EXISTS coverImageBlog (uid INTEGER PRIMARY KEY,coverImg TEXT)",
        "CREATE TABLE IF NOT EXISTS JHRList (uid INTEGER PRIMARY KEY,xm TEXT,xbm TEXT,relation TEXT,status "
        "TEXT,icon "
        "TEXT)",
        "CREATE TABLE IF NOT EXISTS BJList (bjId INTEGER,bjmc TEXT,kcId INTEGER ,kcmc TEXT,PRIMARY "
        "KEY(bjId,kcmc))",
        "CREATE TABLE IF NOT EXISTS PingLunList (postId INTEGER,pinglunId INTEGER UNIQUE,uid INTEGER,xm "
        "TEXT,nick "
        "TEXT,content TEXT,sendTime Text, PRIMARY KEY(uid,sendTime))",
        "CREATE TABLE IF NOT EXISTS StuTeacher (uid INTEGER PRIMARY KEY,list BLOB)",
        "CREATE TABLE IF NOT EXISTS FriendList (id INTEGER PRIMARY KEY AUTOINCREMENT,list BLOB)",
        "CREATE TABLE IF NOT EXISTS GroupList (id INTEGER PRIMARY KEY,list BLOB)",
        "CREATE TABLE IF NOT EXISTS GPInfo (id INTEGER PRIMARY KEY,GPInfo BLOB,GPMlist BLOB)",
        "CREATE TABLE IF NOT EXISTS UnreadMsg (uid INTEGER PRIMARY KEY,account INTEGER)",
        "CREATE TABLE IF NOT EXISTS UnreadPullMsg (msgid INTEGER PRIMARY KEY,account INTEGER)",
        "CREATE TABLE IF NOT EXISTS UID (uid INTEGER PRIMARY KEY,destType INTEGER)",
        "CREATE TABLE IF NOT EXISTS NewMenu (msgid INTEGER PRIMARY KEY, category INTEGER, icon TEXT, title "
        "TEXT, time "
        "TEXT, deleteAfterOpen INTEGER, subTitle TEXT, msg BLOB, operationType INTEGER,relateType INTEGER, "
        "relateId "
        "INTEGER)",
        "CREATE TABLE IF NOT EXISTS NewSubMenu (msgid INTEGER, category INTEGER, icon TEXT, title TEXT, time "
        "TEXT, "
        "deleteAfterOpen INTEGER, subTitle TEXT, msg BLOB, operationType INTEGER,relateType INTEGER, "
        "relateId "
        "INTEGER,PRIMARY KEY (msgid,category))",
        "CREATE TABLE IF NOT EXISTS NewStudent (msgid INTEGER PRIMARY KEY, uid INTEGER, xm TEXT, icon TEXT)",
        "CREATE TABLE IF NOT EXISTS NewSchool (msgid INTEGER PRIMARY KEY, id INTEGER, xxmc TEXT)",
        "CREATE TABLE IF NOT EXISTS NewApp (appId INTEGER PRIMARY KEY,orderId INTEGER,clientId "
        "TEXT,userTypes "
        "TEXT,platform TEXT,pkg TEXT,name TEXT,icon TEXT,author TEXT,website TEXT,info TEXT,download "
        "TEXT,screens "
        "TEXT,openUrl TEXT,otherName TEXT)",
    };
    return statements;
}

// Used only when setting.plist is missing: nine switches s1 to s9, each "YES" except s3.
Value UserDatabase::defaultSettings() {
    return Value(Dictionary{{"s1", "YES"},
                            {"s2", "YES"},
                            {"s3", "NO"},
                            {"s4", "YES"},
                            {"s5", "YES"},
                            {"s6", "YES"},
                            {"s7", "YES"},
                            {"s8", "YES"},
                            {"s9", "YES"}});
}

// Only a non-empty run of ASCII digits passes. "1024" does, while "", "10a" and "../7" do not, so
// the folder built from it stays one level under Documents.
bool UserDatabase::isUserDirectoryName(std::string_view uid) {
    return !uid.empty() && std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// MsgByConversation serves a conversation's rows by with in sendTime order, MsgById the msgid
// lookup, and MsgByDestination the destId and destType filters.
const std::array<const char*, 3> UserDatabase::kMsgIndexes = {
    "CREATE INDEX IF NOT EXISTS MsgByConversation ON Msg (with, sendTime)",
    "CREATE INDEX IF NOT EXISTS MsgById ON Msg (msgid)",
    "CREATE INDEX IF NOT EXISTS MsgByDestination ON Msg (destId, destType)"};

// Blog posts by poster, and the comments of a post in sendTime order.
const std::array<const char*, 2> UserDatabase::kCircleIndexes = {
    "CREATE INDEX IF NOT EXISTS BlogByPoster ON Blog (uid)",
    "CREATE INDEX IF NOT EXISTS PingLunListByPost ON PingLunList (postId, sendTime)"};

UserDatabase::UserDatabase(std::shared_ptr<UserData> user) : m_user(std::move(user)) {}

bool UserDatabase::dataBase(Opener opener) {
    // The prefix only labels the log lines with the caller.
    const char* prefix = opener == Opener::Login ? "Login" : "tabBar";
    auto& user = *m_user;
    if (!isUserDirectoryName(user.identity().uid)) {
        // Never a folder (or a path outside Documents) named by a text from outside.
        core::Log::line(format("%@--无法打开数据库：%@", prefix,
                               format("user id \"%@\" is not a number", user.identity().uid)));
        // With db and dbDir cleared, createDBTable(), insertData(), writePasswordHash() and the
        // plist load methods return at once.
        user.db.reset();
        user.paths().dbDir.clear();
        user.paths().dbPath.clear();
        // Nor do the files of the user before stay in reach: a settings or name-map write
        // would go to that user's folder.
        user.paths().settingPath.clear();
        user.settingDic = Value();
        user.paths().groupInfoDicPath.clear();
        user.contacts().groupInfoDic = Value();
        user.paths().UidXmInfoDicPath.clear();
        user.contacts().UidXmInfoDic = Value();
        user.paths().UidNickInfoDicPath.clear();
        user.contacts().UidNickInfoDic = Value();
        user.paths().appInfoDicPath.clear();
        user.appInfoDic = Value();
        PlistFileDictionary::forgetPath();
        return false;
    }

    const std::string dir = format("%@/%@", foundation::Paths::documentsDirectory(), user.identity().uid);
    if (!FileManager::isDirectory(dir)) {
        // A failed create is only logged; the open below is still tried.
        if (auto status = FileManager::createDirectories(dir); !status)
            core::Log::line(status.error().message);
    }
    const std::string path = format("%@/%@.db", dir, user.identity().uid);
    core::Log::line(format("tabBar--数据库文件位置：%@", path));

    // Set before the open, so the plist files are still found in the folder when the database
    // fails to open.
    user.paths().dbDir = dir;
    user.paths().dbPath = path;
    // What a run that ended without a log-out left of the pages' voice files.
    WebVoiceFiles::removeLeftOver(user);
    // The previous database is released first, so a failed open leaves user.db empty rather than
    // holding another user's.
    user.db.reset();
    auto opened = foundation::Database::open(path);
    if (!opened) {
        core::Log::line(format("%@--无法打开数据库：%@", prefix, opened.error().message));
        return false;
    }
    user.db = std::move(opened).value();
    // A write-ahead log synced at its checkpoints: a committed transaction survives a crash of
    // the program, a power cut may lose the last ones but never damages the file, and a commit
    // costs no flush of its own (a pull or a log-in commits many times).
    core::Log::failed(user.db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"));
    core::Log::line(format("%@--打开了数据库：%@", prefix, user.db));
    return true;
}

void UserDatabase::createDBTable() {
    if (!m_user->db) return;
    // One commit for the whole schema instead of one per table. A table that fails is logged
    // and the others still made, as before.
    auto& db = *m_user->db;
    db.inOneCommit([&db] {
        for (const char* statement : schema())
            core::Log::failed(db.exec(statement));
        // The chat reads Msg through them; made here, so that a database made before one of them
        // gets it at its next opening.
        for (const char* index : kMsgIndexes)
            core::Log::failed(db.exec(index));
        for (const char* index : kCircleIndexes)
            core::Log::failed(db.exec(index));
    });
}

// Callers check db first. An empty text stands for no row and for a failed query alike.
std::string UserDatabase::storedPasswordHash() const {
    auto rows = m_user->db->query("SELECT pwd FROM UserInfo WHERE uid = ?", {Value(m_user->identity().uid)});
    return rows && !rows->empty() ? rows->front()["pwd"].stringValue() : std::string();
}

void UserDatabase::insertData() {
    auto& user = *m_user;
    if (!user.db) return;
    // The password column stays as it is; the writer brings the hash of this digest when the
    // column does not hold it yet.
    const std::string stored = storedPasswordHash();
    // INSERT OR REPLACE rewrites the whole row keyed by uid, so pwd gets the stored value back;
    // otherwise the replace would blank the hash.
    core::Log::failed(user.db->run(
        "INSERT OR REPLACE INTO UserInfo (uid,xm,account,pwd,icon,utype,nickname,sjhm,xbm) VALUES "
        "(?,?,?,?,?,?,?,?,?)",
        {Value(user.identity().uid), Value(user.identity().xm), Value(user.identity().account), Value(stored),
         Value(user.icon()), user.identity().utype, Value(user.identity().nickname),
         Value(user.identity().sjhm), Value(user.identity().xbm)}));
    // Called after the row is written, with the column as it was read before the write.
    AppEnvironment::current().instance<PasswordHashWriter>()->update(user, stored);
}

void UserDatabase::writePasswordHash() {
    if (!m_user->db) return;
    // Same request as insertData() makes, without touching the row's other columns.
    AppEnvironment::current().instance<PasswordHashWriter>()->update(*m_user, storedPasswordHash());
}

void UserDatabase::seleceLastMsgId() {
    // With no uid, the search is not limited to the own messages, so the newest msgid of all rows
    // counts. With no row or no database, lastMsgID keeps its value.
    if (auto newest = MessageStore(m_user->db).newestMsgid(std::nullopt))
        m_user->unread().lastMsgID = *newest;
}

void UserDatabase::loadUserSetting() {
    auto& user = *m_user;
    if (user.paths().dbDir.empty()) return;
    user.paths().settingPath = user.paths().dbDir + "/setting.plist";
    if (FileManager::exists(user.paths().settingPath)) {
        // Taken as it is: keys an older file lacks stay missing.
        auto read = PropertyList::readFile(user.paths().settingPath);
        // A file that is unreadable or not a dictionary gives a nil value and is not replaced with
        // defaults.
        user.settingDic = read && read->isDictionary() ? std::move(read).value() : Value();
        return;
    }
    user.settingDic = defaultSettings();
    // The defaults are used even when this write fails; the failure is only logged.
    core::Log::failed(PropertyList::writeFile(user.paths().settingPath, user.settingDic));
}

// name starts with a slash and is appended to dbDir. path is set through the reference before
// reading, so the user's path field is filled even when the file is unusable.
Value UserDatabase::loadMap(const char* name, std::string& path) {
    path = m_user->paths().dbDir + name;
    if (FileManager::exists(path)) {
        auto read = PropertyList::readFile(path);
        // Unlike PlistFileDictionary, an unreadable file gives nil here, not an empty dictionary.
        return read && read->isDictionary() ? std::move(read).value() : Value();
    }
    Value empty{Dictionary{}};
    // A missing file is created empty; a failed write is only logged, and the empty map is
    // returned all the same.
    core::Log::failed(PropertyList::writeFile(path, empty));
    return empty;
}

void UserDatabase::loadGroupInfoDic() {
    if (m_user->paths().dbDir.empty()) return;
    // Each of the three maps is read or created by loadMap(), which also sets its path field.
    m_user->contacts().groupInfoDic = loadMap("/GroupInfo.plist", m_user->paths().groupInfoDicPath);
}

void UserDatabase::loadUidXmInfoDic() {
    if (m_user->paths().dbDir.empty()) return;
    m_user->contacts().UidXmInfoDic = loadMap("/UidXmInfo.plist", m_user->paths().UidXmInfoDicPath);
}

void UserDatabase::loadUidNickInfoDic() {
    if (m_user->paths().dbDir.empty()) return;
    m_user->contacts().UidNickInfoDic = loadMap("/UidNickInfo.plist", m_user->paths().UidNickInfoDicPath);
}

void UserDatabase::loadAppInfoDic() {
    if (m_user->paths().dbDir.empty()) return;
    m_user->paths().appInfoDicPath = m_user->paths().dbDir + "/appInfo.plist";
    // Going through PlistFileDictionary makes this path the remembered one, so its later set and
    // remove calls write appInfo.plist.
    m_user->appInfoDic = PlistFileDictionary::newFromFile(m_user->paths().appInfoDicPath);
}

void UserDatabase::loadFriendList() {
    auto& user = *m_user;
    // Reset first, so without a database or a readable table the lists are empty rather than the
    // previous ones.
    user.contacts().allFriendUIDArray = Value(Array{});
    user.contacts().allFriendListArray = Value(Array{});
    if (!user.db) return;
    auto rows = user.db->query("SELECT * FROM FriendList");
    if (!rows) return;
    for (const auto& row : *rows) {
        // The last row wins; one that does not unpack leaves an empty list.
        Value list = DataPacker::dataUnpack(row["list"].data());
        user.contacts().allFriendListArray = list.isArray() ? std::move(list) : Value(Array{});
    }
    for (const auto& record : user.contacts().allFriendListArray.items()) {
        // Records without a uid are skipped; the others keep the list's order.
        if (const auto& uid = record["uid"]; !uid.isNil()) user.contacts().allFriendUIDArray.append(uid);
    }
}

} // namespace school
