/*
 * Builds the session record with empty maps and lists, starts loads of the own head and cover
 * pictures when their keys change, and renders the record as log text. The picture setters load
 * into the views that iconImageView and coverImageView make on first read, so each load goes into
 * whichever shared view exists at that moment.
 */
#include "shell/UserData.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "shell/ImageLoading.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

// These members start as empty dictionaries or arrays rather than null values, as do emjAr, postId
// and msgIdArr below; tipImage is the one picture made up front.
UserData::UserData()
    : chatPersonIconDic(Dictionary{}), chatPersonCoverImgDic(Dictionary{}), uRdCnt(Dictionary{}),
      uRdHnt(Dictionary{}), uRdBlog(Dictionary{}), allFriendListArray(Array{}), allFriendUIDArray(Array{}),
      HtmlInfoDic(Dictionary{}), appOpenUrlArr(Array{}) {
    emjAr = Value(Array{});
    tipImage = graphics::Image::named("ic_notice_ios.png");
    postId = Value(Array{});
    msgIdArr = Value(Array{});
}

// An equal key returns before counting, so iconLoadCount stays put; an empty key is stored but
// starts no load, leaving the view with whatever it already showed.
void UserData::setIcon(const std::string& key) {
    if (key == m_icon) return;
    m_icon = key;
    if (key.empty()) return;
    ++m_iconLoads;
    ImageLoading::loadFileServerImage(iconImageView(), key, "ic_head.png", "Util--下载完成", false);
}

void UserData::setCoverImag(const std::string& key) {
    if (key == m_coverImag) return;
    m_coverImag = key;
    if (key.empty()) return;
    ++m_coverLoads;
    ImageLoading::loadFileServerImage(coverImageView(), key, "friend_background_iphone.png", "Util--封面下载完成",
                                      true);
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
}

std::string UserData::description() const {
    return foundation::format("\n🈸开始打印UserData\n🈸nickname=%@\n🈸ssid=%@\n🈸account=%@\n🈸password=%@\n🈸uid=%@\n🈸code="
                              "%@\n🈸err=%@\n🈸sjhm=%@\n🈸xbm=%@\n🈸绑定学生的信息=%@\n🈸绑定列表版本=%@\n🈸utype=%@\n",
                              nickname, ssid, account, password, uid, code, err, sjhm, xbm, bindStuArray,
                              bindListVer, utype);
}
