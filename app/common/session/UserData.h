#pragma once

#include "platform/core/Clock.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
}
namespace graphics {
class Image;
}

namespace school {

// The one in-memory record of the signed-in user and of the session. Reached through
// Util::getCurrentUserInfo(); nothing else creates it. It has no persistence of its own:
// what survives a restart lives in the per-user database, property lists and defaults.
//
// Loosely typed fields (err, utype, receiveData) and the maps and lists are foundation
// values, as the server and the files give them.
// The fields keep the names the server's keys and the stored files have always used
// (docs/glossary.md says what each one holds); the groups say which part of the session
// each belongs to.
class UserData {
public:
    using Value = foundation::Value;

    // Who is signed in, as the log-in answer and the profile give it.
    struct Identity {
        std::string nickname;
        // ssid and password live on UserData itself: both are secrets of the log.
        std::string account;
        std::string uid;
        std::string code;
        std::string sjhm;
        std::string xbm;
        std::string xm;
        Value bindStuArray;
        std::string bindListVer;
        Value utype;
    };

    // The long connection and the log-in's progress.
    struct Connection {
        bool isLogining = false;
        bool didLogin = false;
        bool isKeepOnline = false;
        bool isOnline = false;
        std::int64_t networkStatus = 0;
        std::string Pi;
        std::string deviceToken;
        // The last envelope's "data" and "err", kept for its log.
        Value receiveData;
        Value err;
    };

    // Where the session's database and files live; empty until the log-in sets them.
    struct Paths {
        std::string dbDir;
        std::string dbPath;
        std::string settingPath;
        std::string chatPersonIconPath;
        std::string chatPersonCoverPath;
        std::string groupInfoDicPath;
        std::string UidXmInfoDicPath;
        std::string UidNickInfoDicPath;
        std::string AccountUidInfoDicPath;
        std::string appInfoDicPath;
        std::string HtmlInfoDicPath;
        std::string HtmldbDir;
        std::string HtmldbPath;
    };

    // The people and groups the user knows, and their names and pictures by uid.
    struct Contacts {
        Value stuParentList;
        Value allFriendListArray = Value(foundation::Array{});
        Value allFriendUIDArray = Value(foundation::Array{});
        Value GroupListArray;
        Value chatPersonIconDic = Value(foundation::Dictionary{});
        Value chatPersonCoverImgDic = Value(foundation::Dictionary{});
        Value groupInfoDic;
        Value UidXmInfoDic;
        Value UidNickInfoDic;
        Value AccountUidInfoDic;
    };

    // What is unread, per conversation and in total, and the newest message seen.
    // UnreadCounts is the one writer of the counters.
    struct Unread {
        Value uRdCnt = Value(foundation::Dictionary{});
        Value uRdHnt = Value(foundation::Dictionary{});
        Value uRdBlog = Value(foundation::Dictionary{});
        std::uint64_t unreadCount = 0;
        std::uint64_t unReadPullCount = 0;
        std::uint64_t unReadBlogCount = 0;
        std::string lastMsgID;
        std::string lastMsgContent;
        std::string lastTime;
    };

    // The in-app web pages' own store and what they may open.
    struct Web {
        Value HtmlInfoDic = Value(foundation::Dictionary{});
        std::shared_ptr<foundation::Database> Htmldb;
        Value appOpenUrlArr = Value(foundation::Array{});
        // The pages' local file keys ("dr://Documents/..." of a photo or a recording) to
        // their files' paths: the session's own, so no other user's page can name them.
        Value webFileKeys;
        // The pages' voice files (recordings and the voices they played): a page opened later
        // in the session may still send a recording; removed at the log-out, and those a run
        // ended without one left at the user's next log-in (WebVoiceFiles).
        std::vector<std::string> webVoiceFiles;
    };

    UserData();

    Identity& identity() { return m_identity; }
    const Identity& identity() const { return m_identity; }
    Connection& connection() { return m_connection; }
    const Connection& connection() const { return m_connection; }
    Paths& paths() { return m_paths; }
    const Paths& paths() const { return m_paths; }
    Contacts& contacts() { return m_contacts; }
    const Contacts& contacts() const { return m_contacts; }
    Unread& unread() { return m_unread; }
    const Unread& unread() const { return m_unread; }
    Web& web() { return m_web; }
    const Web& web() const { return m_web; }

    // The per-user database, open while signed in.
    std::shared_ptr<foundation::Database> db;
    Value settingDic;
    Value emojiDic;
    Value emjAr = Value(foundation::Array{});
    Value appInfoDic;
    Value msgIdArr = Value(foundation::Array{});
    Value postId = Value(foundation::Array{});
    std::shared_ptr<graphics::Image> tipImage;
    std::string playSoundTime;
    // When the last alert sound was asked for, on the monotonic clock: the "once a second"
    // rule is decided on this, playSoundTime keeps the wall-clock text.
    std::optional<core::TimePoint> playSoundRequestTime;
    // The person a scanned code named (its lookup's "info"), for the confirmation screen
    // that the scan opens next.
    Value scanAnswer;
    std::string selectedDate;
    int i = 0;

    const std::string& ssid() const { return m_ssid; }
    // Registers the session id with the log's mask, so that no line (the description, the
    // "Encode Data" line, a request body) ever shows it.
    void setSsid(std::string ssid);
    // The lower-case MD5 hex of the password as typed: the "/login" credential and the
    // source of the password key. The password itself is not kept after the log-in starts.
    const std::string& password() const { return m_password; }
    // Registers the digest and the key made from it with the log's mask.
    void setPassword(std::string passwordDigest);

    const std::string& icon() const { return m_icon; }
    // Stores a new key and loads the picture into iconImageView(). An equal key loads
    // nothing while the view still shows it; after log-out dropped the view, the same key
    // loads it into the new view, so the next session shows the picture again.
    void setIcon(const std::string& key);
    const std::string& coverImag() const { return m_coverImag; }
    void setCoverImag(const std::string& key);
    const Value& formatFriendListArray() const { return m_formatFriendListArray; }
    // Keeps the stored list when the new one is element-wise equal.
    void setFormatFriendListArray(const Value& list);
    // One view shared by every screen that shows the own head picture; made on first read.
    std::shared_ptr<ui::ImageView> iconImageView();
    std::shared_ptr<ui::ImageView> coverImageView();
    // Drops the two shared views; the next read makes new empty ones.
    void dropImageViews();

    // The session part of log-out: clears the identity, credentials, session id, paths,
    // friend lists, web file keys and unread counters, closes and drops the database, drops the shared
    // picture views, removes the "lastLogin" entry of AccountUidInfoDic and rewrites
    // AccountUidInfo.plist, clears lastMsgID and sets isKeepOnline NO. Settings, name and
    // picture maps, xm, icon, emoticons and the circle count stay until the next log-in.
    // isOnline is left to the socket's disconnect callback.
    void clearForLogout();
    // How many sessions have ended by log-out in this run. A request started for a session
    // (a silent re-login) keeps the count of its start; an answer that comes after a
    // log-out finds it changed and must not bring the ended session back.
    std::uint64_t logoutCount() const { return m_logoutCount; }

    // The multi-line text for logs. Secrets in it are masked by the log itself.
    std::string description() const;

private:
    std::string m_ssid;
    std::string m_password;
    std::string m_icon;
    std::string m_coverImag;
    Value m_formatFriendListArray = Value(foundation::Array{});
    std::shared_ptr<ui::ImageView> m_iconImageView;
    std::shared_ptr<ui::ImageView> m_coverImageView;
    // Whether the current views were given the stored key's picture.
    bool m_iconShown = false;
    bool m_coverShown = false;
    std::uint64_t m_logoutCount = 0;
    Identity m_identity;
    Connection m_connection;
    Paths m_paths;
    Contacts m_contacts;
    Unread m_unread;
    Web m_web;
};

} // namespace school
