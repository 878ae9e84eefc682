#include "common/session/UserData.h"

#include "common/images/ImageLoading.h"
#include "common/longconn/StringMd5.h"
#include "common/session/WebVoiceFiles.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace school {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Masks a secret in log lines both as itself and as the JSON writer escapes it, since
// request bodies and envelopes are logged as JSON text.
void maskInLogs(const std::string& secret) {
    core::Log::addSecret(secret);
    if (auto json = foundation::json::write(Value(secret)); json && json->size() >= 2)
        core::Log::addSecret(std::string_view(*json).substr(1, json->size() - 2));
}

} // namespace

UserData::UserData() : tipImage(graphics::Image::named("ic_notice_ios.png")) {}

void UserData::setSsid(std::string ssid) {
    maskInLogs(ssid);
    m_ssid = std::move(ssid);
}

void UserData::setPassword(std::string password) {
    if (!password.empty()) {
        maskInLogs(password);
        maskInLogs(md5HexDigest(password));
    }
    m_password = std::move(password);
}

void UserData::setIcon(const std::string& key) {
    if (key == m_icon && (m_iconShown || key.empty())) return;
    m_icon = key;
    m_iconShown = !key.empty();
    if (key.empty()) return;
    ImageLoading::loadFileServerImage(iconImageView(), key, "ic_head.png", "Util--下载完成", false);
}

void UserData::setCoverImag(const std::string& key) {
    if (key == m_coverImag && (m_coverShown || key.empty())) return;
    m_coverImag = key;
    m_coverShown = !key.empty();
    if (key.empty()) return;
    ImageLoading::loadFileServerImage(coverImageView(), key, "friend_background_iphone.png",
                                      "Util--封面下载完成", true);
}

void UserData::setFormatFriendListArray(const Value& list) {
    if (list == m_formatFriendListArray) return;
    m_formatFriendListArray = list;
}

std::shared_ptr<ui::ImageView> UserData::iconImageView() {
    if (!m_iconImageView) m_iconImageView = std::make_shared<ui::ImageView>();
    return m_iconImageView;
}

std::shared_ptr<ui::ImageView> UserData::coverImageView() {
    if (!m_coverImageView) m_coverImageView = std::make_shared<ui::ImageView>();
    return m_coverImageView;
}

void UserData::dropImageViews() {
    m_iconImageView.reset();
    m_coverImageView.reset();
    m_iconShown = false;
    m_coverShown = false;
}

void UserData::clearForLogout() {
    ++m_logoutCount;
    Identity& me = m_identity;
    Connection& link = m_connection;
    m_unread.uRdHnt = Value(Dictionary{});
    m_unread.unReadPullCount = 0;
    if (db) db->close();
    db.reset();
    WebVoiceFiles::removeAll(*this);
    m_paths.dbDir.clear();
    m_paths.dbPath.clear();
    me.nickname.clear();
    link.receiveData = Value();
    scanAnswer = Value();
    m_web.webFileKeys = Value();
    m_ssid.clear();
    me.account.clear();
    m_password.clear();
    me.uid.clear();
    me.code.clear();
    link.err = Value();
    me.sjhm.clear();
    me.xbm.clear();
    me.bindStuArray = Value();
    me.bindListVer.clear();
    me.utype = Value();
    m_coverImag.clear();
    dropImageViews();
    i = 0;
    m_contacts.allFriendListArray = Value(Array{});
    m_contacts.allFriendUIDArray = Value(Array{});
    m_unread.uRdCnt = Value(Dictionary{});
    m_unread.unreadCount = 0;

    Value& accounts = m_contacts.AccountUidInfoDic;
    accounts.erase("lastLogin");
    if (!m_paths.AccountUidInfoDicPath.empty() && accounts.isDictionary()) {
        if (auto status = foundation::PropertyList::writeFile(m_paths.AccountUidInfoDicPath, accounts);
            !status)
            core::Log::line(status.error().message);
    }

    m_unread.lastMsgID.clear();
    link.isKeepOnline = false;
}

std::string UserData::description() const {
    // An unset text prints as no object, as the platform prints a nil string.
    auto text = [](const std::string& s) -> const char* { return s.empty() ? nullptr : s.c_str(); };
    const Identity& me = m_identity;
    return foundation::format(
        "\n🈸开始打印UserData\n🈸nickname=%@\n🈸ssid=%@\n🈸account=%@\n🈸password=%@\n🈸uid=%@\n🈸code="
        "%@\n🈸err=%@\n🈸sjhm=%@\n🈸xbm=%@\n🈸绑定学生的信息=%@\n🈸绑定列表版本=%@\n🈸utype=%@\n",
        text(me.nickname), text(m_ssid), text(me.account), text(m_password), text(me.uid), text(me.code),
        m_connection.err, text(me.sjhm), text(me.xbm), me.bindStuArray, text(me.bindListVer), me.utype);
}

} // namespace school
