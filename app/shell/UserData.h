#pragma once

#include "platform/foundation/Database.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class ImageView;
}
namespace graphics {
class Image;
}

// The one in-memory record of the signed-in user and of the session. Reached through
// Util::getCurrentUserInfo(); nothing else creates it. It has no persistence of its own:
// what survives a restart lives in the per-user database, property lists and defaults.
//
// Loosely typed fields (err, utype, receiveData) and the maps and lists are foundation
// values, as the server and the files give them.
class UserData {
public:
    using Value = foundation::Value;

    UserData();

    std::string selectedDate;
    std::string nickname;
    int i = 0;
    bool isLogining = false;
    bool didLogin = false;
    Value receiveData;
    std::string ssid;
    std::string account;
    std::string password;
    std::string uid;
    std::string code;
    Value err;
    std::string sjhm;
    std::string xbm;
    Value bindStuArray = Value(foundation::Array{});
    std::string bindListVer;
    Value utype;
    std::string dbPath;
    std::string settingPath;
    std::string dbDir;
    Value settingDic;
    std::shared_ptr<foundation::Database> db;
    std::string xm;
    Value emojiDic;
    Value emjAr;
    // icon (26) and coverImag (28) have custom setters below.
    std::string lastMsgID;
    std::string lastMsgContent;
    std::string lastTime;
    std::uint64_t unreadCount = 0;
    std::uint64_t unReadPullCount = 0;
    std::uint64_t unReadBlogCount = 0;
    Value stuParentList;
    Value chatPersonIconDic;
    Value chatPersonCoverImgDic;
    std::string chatPersonIconPath;
    std::string chatPersonCoverPath;
    Value groupInfoDic;
    std::string groupInfoDicPath;
    Value msgIdArr;
    Value UidXmInfoDic;
    std::string UidXmInfoDicPath;
    Value UidNickInfoDic;
    std::string UidNickInfoDicPath;
    Value postId;
    Value AccountUidInfoDic;
    std::string AccountUidInfoDicPath;
    Value appInfoDic;
    std::string appInfoDicPath;
    Value uRdCnt;
    Value uRdHnt;
    Value uRdBlog;
    std::shared_ptr<graphics::Image> tipImage;
    Value allFriendListArray;
    Value GroupListArray;
    Value allFriendUIDArray;
    std::string Pi;
    bool isKeepOnline = false;
    bool isOnline = false;
    std::int64_t networkStatus = 0;
    std::string deviceToken;
    std::string playSoundTime;
    Value HtmlInfoDic;
    std::string HtmlInfoDicPath;
    std::string HtmldbPath;
    std::string HtmldbDir;
    std::shared_ptr<foundation::Database> Htmldb;
    Value appOpenUrlArr;

    const std::string& icon() const { return m_icon; }
    // Stores a new key and loads the picture into iconImageView(); an equal key changes nothing.
    void setIcon(const std::string& key);
    const std::string& coverImag() const { return m_coverImag; }
    void setCoverImag(const std::string& key);
    const Value& formatFriendListArray() const { return m_formatFriendListArray; }
    // Keeps the stored list when the new one is element-wise equal.
    void setFormatFriendListArray(const Value& list);
    // One view shared by every screen that shows the own head picture; made on first read.
    std::shared_ptr<ui::ImageView> iconImageView();
    std::shared_ptr<ui::ImageView> coverImageView();
    // Drops the two shared views (log-out); the next read makes new empty ones.
    void dropImageViews();

    // The multi-line text for logs. Secrets in it are masked by the log itself.
    std::string description() const;

    // Counts of the icon and cover loads started, for tests of the "equal key" rule.
    int iconLoadCount() const { return m_iconLoads; }
    int coverLoadCount() const { return m_coverLoads; }

private:
    std::string m_icon;
    std::string m_coverImag;
    Value m_formatFriendListArray = Value(foundation::Array{});
    std::shared_ptr<ui::ImageView> m_iconImageView;
    std::shared_ptr<ui::ImageView> m_coverImageView;
    int m_iconLoads = 0;
    int m_coverLoads = 0;
};
