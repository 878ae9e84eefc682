#pragma once

#include "platform/foundation/Value.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace school {

class UserData;

// The signed-in user's own files: the directory named by the user id, the database with its
// 22 tables, the UserInfo row, the message settings, the name maps and the cached friend
// list, each loaded into the session record. The main tab bar and the log-in screen both
// open and lay out the database through here, so they run the very same statements.
class UserDatabase {
public:
    // Who opens the database; only the log lines of the outcome differ.
    enum class Opener { TabBar, Login };

    static constexpr std::size_t kTableCount = 22;
    // The schema, one statement per table, in the order they run.
    static const std::array<const char*, kTableCount>& schema();
    // The indexes of Msg, made with the schema: by conversation and send time (a conversation's
    // rows in their order, each one's newest), by message id (whether a message is stored, the
    // acknowledged one's row) and by destination (which destinations still have rows, a
    // group's rows).
    static const std::array<const char*, 3> kMsgIndexes;
    // The circle cache's indexes, made with the schema: the feed's posts by poster (each
    // stored post renames its poster's others) and comments by post and send time (each
    // post's newest are read).
    static const std::array<const char*, 2> kCircleIndexes;
    // The nine message settings of a new user, "s1" to "s9".
    static foundation::Value defaultSettings();
    // A user id names a directory only when it is a run of decimal digits.
    static bool isUserDirectoryName(std::string_view uid);

    explicit UserDatabase(std::shared_ptr<UserData> user);

    // Makes the user's directory and opens the database into the session record (dbDir,
    // dbPath, db). False when it did not open; a user id that is not all digits opens
    // nothing and clears the three, and the paths and dictionaries of the per-user files.
    bool dataBase(Opener opener = Opener::TabBar);
    // Runs the schema and the indexes in one transaction; existing tables and indexes stay as
    // they are, and an index a database made before it lacks is made from its rows.
    void createDBTable();
    // Writes the UserInfo row of the session's user. The password column keeps a salted
    // hash of the session's password digest for the offline log-in (see PasswordHash),
    // never the digest itself, which is the log-in credential; a new digest's hash is made
    // off the main thread and follows at a later turn of the loop (PasswordHashWriter).
    void insertData();
    // Brings the UserInfo row's password hash to the session's password digest (a changed
    // password), off the main thread like insertData().
    void writePasswordHash();
    // lastMsgID = the largest stored chat message id; unchanged without messages.
    void seleceLastMsgId();
    // setting.plist: the file as it is, or the defaults written once.
    void loadUserSetting();
    // The name maps: the file as it is, or an empty map written at once.
    void loadGroupInfoDic();
    void loadUidXmInfoDic();
    void loadUidNickInfoDic();
    void loadAppInfoDic();
    // The friend records from the FriendList table and the ids of the friends.
    void loadFriendList();

private:
    // The UserInfo row's password column of the session's user; empty without a row.
    std::string storedPasswordHash() const;
    // The map at dbDir + name (read, or made empty and written); the path goes to *path.
    foundation::Value loadMap(const char* name, std::string& path);

    std::shared_ptr<UserData> m_user;
};

} // namespace school
