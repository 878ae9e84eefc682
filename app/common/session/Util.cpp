#include "common/session/Util.h"

#include "common/environment/AppEnvironment.h"
#include "common/longconn/EncryptManager.h"
#include "common/session/Notifications.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/AlertView.h"

#include <map>
#include <sys/utsname.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

namespace school {

using foundation::Data;
using foundation::Value;

namespace {

// The platform's "SELF MATCHES %@": an ICU pattern against the whole text. Patterns are
// compiled once; a pattern that does not compile matches nothing.
bool matchesWhole(const char* pattern, const std::string& text) {
    static std::map<std::string, std::unique_ptr<icu::RegexPattern>> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> p(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
        if (U_FAILURE(status)) p.reset();
        it = compiled.emplace(pattern, std::move(p)).first;
    }
    if (!it->second) return false;
    // The matcher keeps a reference to its input: the text must outlive it.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(it->second->matcher(input, status));
    if (U_FAILURE(status)) return false;
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

bool utf16LengthBetween(const std::string& text, std::size_t low, std::size_t high) {
    const std::size_t length = foundation::text::utf16Length(text);
    return length >= low && length <= high;
}

bool settingIsYes(const Value& settings, const char* key) {
    const Value& v = settings[key];
    return v.isText() && v.text() == "YES";
}

core::TimePoint monotonicNow() {
    if (auto* loop = core::RunLoop::currentOrNull()) return loop->now();
    return std::chrono::steady_clock::now();
}

// The picture maps are caches of what the service says: written only when they change, and
// not flushed.
void storeInMap(Value& map, const std::string& path, const Value& key, const Value& uid) {
    if (!map.isDictionary()) return;
    if (key.isNil() || uid.isNil() || map[uid.describe()] == key) return;
    map.set(uid.describe(), key);
    if (auto status =
            foundation::PropertyList::writeFile(path, map, foundation::PropertyList::Format::Xml, 0644,
                                                foundation::FileManager::Durability::Unsynced);
        !status)
        core::Log::line(status.error().message);
}

} // namespace

std::shared_ptr<UserData> Util::getCurrentUserInfo() {
    return AppEnvironment::current().userData();
}

std::shared_ptr<RegData> Util::getRegData() {
    return AppEnvironment::current().regData();
}

Data Util::encDataWithDic(const Value& envelope) {
    auto text = foundation::json::write(envelope, foundation::json::Style::Pretty);
    if (!text) {
        core::Log::line(foundation::format("Encode Data: %@", text.error().message));
        return {};
    }
    // The session id inside is registered with the log's mask when it is set (UserData::setSsid).
    // Every frame passes here: the line is built only when a sink takes it.
    if (core::Log::enabled()) core::Log::line(foundation::format("Encode Data: %@", *text));
    return EncryptManager::encodeData(*text);
}

std::string Util::encDataWithPswDic(const Value& payload) {
    auto text = foundation::json::write(payload, foundation::json::Style::Pretty);
    if (!text) return {};
    const Data base64 = EncryptManager::encodeDataWithPwd(*text);
    return std::string(base64.begin(), base64.end());
}

bool Util::isValidAccountName(const std::string& account, std::int64_t userType) {
    if (userType == 4) return matchesWhole("\\d{11,21}", account);
    if (userType == 1 || userType == 2) return matchesWhole("\\d{11}", account);
    return false;
}

bool Util::isValidXm(const std::string& text) {
    return matchesWhole("^[\\u4e00-\\u9fa5]{2,16}$|^[a-zA-Z\\s]{2,32}$", text);
}

bool Util::isValidNick(const std::string& text) {
    return utf16LengthBetween(text, 2, 16);
}

bool Util::isValidMobileNumber(const std::string& text) {
    return matchesWhole("\\d{11}", text);
}

bool Util::isValidPassword(const std::string& text) {
    return utf16LengthBetween(text, 6, 16);
}

bool Util::isValidSmsCode(const std::string& text) {
    return matchesWhole("\\d{4,8}", text);
}

bool Util::isChinese(const std::string& text) {
    return matchesWhole("^[a-zA-Z一-龥]*$", text);
}

bool Util::isValidXbm(const Value& number) {
    const std::int64_t v = number.integerValue();
    return v == 1 || v == 2;
}

bool Util::isValidRelation(const std::string& text) {
    return utf16LengthBetween(text, 1, 16);
}

std::string Util::xbmText(const Value& code) {
    if (!code.isText() && !code.isNumber()) return "";
    switch (code.integerValue()) {
    case 1:
        return "男";
    case 2:
        return "女";
    default:
        return "";
    }
}

std::string Util::stringFromDate(foundation::Date date) {
    return foundation::formatDate(date, "yyyy-MM-dd HH:mm:ss");
}

std::string Util::trimStringWhole(const std::string& text) {
    // White space as the platform's white-space set has it: tabs and space separators,
    // not line breaks.
    std::string out;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (!out.empty()) out += ' ';
        out += piece;
        piece.clear();
    };
    for (const auto cp : foundation::text::CodePoints(text)) {
        if (cp.value == '\t' || u_charType(static_cast<UChar32>(cp.value)) == U_SPACE_SEPARATOR)
            flush();
        else
            piece.append(text, cp.offset, cp.size);
    }
    flush();
    return out;
}

void Util::playSound() {
    auto user = getCurrentUserInfo();
    const core::TimePoint now = monotonicNow();
    const bool tooSoon = user->playSoundRequestTime && now - *user->playSoundRequestTime < core::seconds(1);
    // Renewed on every request, also one that plays nothing: a steady stream stays silent.
    user->playSoundRequestTime = now;
    user->playSoundTime = foundation::formatDate(foundation::currentDate(), "YYYYMMddHHmmssSSSS");
    if (tooSoon) return;
    if (!settingIsYes(user->settingDic, "s1")) return;
    if (settingIsYes(user->settingDic, "s2")) media::SystemSound::play(kNewMessageSound);
    if (settingIsYes(user->settingDic, "s3")) media::SystemSound::vibrate();
}

void Util::setIconKey(const Value& key, const Value& uid) {
    auto user = getCurrentUserInfo();
    storeInMap(user->contacts().chatPersonIconDic, user->paths().chatPersonIconPath, key, uid);
}

void Util::setCoverKey(const Value& key, const Value& uid) {
    auto user = getCurrentUserInfo();
    storeInMap(user->contacts().chatPersonCoverImgDic, user->paths().chatPersonCoverPath, key, uid);
}

// The circle tables' statements live with their owner, the circle cache.
void Util::insertBlogData(const Value& postId, const Value& uid, const Value& xm, const Value& nick,
                          const Value& icon, const Value& coverImg, const Value& range, const Value& content,
                          const Value& files, const Value& isSuccess, const Value& sendTime) {
    CircleCache::current().insertBlogRow(postId, uid, xm, nick, icon, coverImg, range, content, files,
                                         isSuccess, sendTime);
}

void Util::insertPersonalBlogData(const Value& postId, const Value& uid, const Value& xm, const Value& nick,
                                  const Value& icon, const Value& range, const Value& content,
                                  const Value& files, const Value& sendTime) {
    CircleCache::current().insertPersonalBlogRow(postId, uid, xm, nick, icon, range, content, files,
                                                 sendTime);
}

void Util::insertPingLun(const Value& postId, const Value& pinglunId, const Value& uid, const Value& xm,
                         const Value& nick, const Value& content, const Value& sendTime) {
    CircleCache::current().insertComment(postId, pinglunId, uid, xm, nick, content, sendTime);
}

bool Util::alertIfNetworkUnreachable() {
    if (getCurrentUserInfo()->connection().networkStatus != 0) return false;
    auto alert = std::make_shared<ui::AlertView>("", "网络无法连接，无法完成本操作", nullptr, "确定");
    alert->show();
    return true;
}

bool Util::toastOrReconnectNetwork() {
    if (getCurrentUserInfo()->connection().networkStatus != 0) {
        foundation::NotificationCenter::defaultCenter().post(Notifications::kReconnectSocket);
        return true;
    }
    Toast::makeToastOnKeyWindow("无法连接网络");
    return false;
}

std::string Util::getDeviceModel() {
    utsname info{};
    if (::uname(&info) != 0) return {};
    return deviceModelName(info.machine);
}

std::string Util::deviceModelName(const std::string& id) {
    static const std::map<std::string, std::string> names = {
        {"i386", "Simulator"},       {"x86_64", "Simulator"},     {"iPhone1,1", "iPhone 1"},
        {"iPhone1,2", "iPhone 3"},   {"iPhone2,1", "iPhone 3S"},  {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "iPhone 4"},   {"iPhone4,1", "iPhone 4S"},  {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5"},   {"iPhone5,3", "iPhone 5C"},  {"iPhone5,4", "iPhone 5C"},
        {"iPhone6,1", "iPhone 5S"},  {"iPhone6,2", "iPhone 5S"},  {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},   {"iPhone8,1", "iPhone 6s"},  {"iPhone8,2", "iPhone 6s Plus"},
        {"iPod1,1", "iPod Touch 1"}, {"iPod2,1", "iPod Touch 2"}, {"iPod3,1", "iPod Touch 3"},
        {"iPod4,1", "iPod Touch 4"}, {"iPod5,1", "iPod Touch 5"}, {"iPod7,1", "iPod Touch 6"},
        {"iPad1,1", "iPad 1"},       {"iPad2,1", "iPad 2"},       {"iPad2,2", "iPad 2"},
        {"iPad2,3", "iPad 2"},       {"iPad2,4", "iPad 2"},       {"iPad3,1", "iPad 3"},
        {"iPad3,2", "iPad 3"},       {"iPad3,3", "iPad 3"},       {"iPad3,4", "iPad 4"},
        {"iPad3,5", "iPad 4"},       {"iPad3,6", "iPad 4"},       {"iPad4,1", "iPad Air"},
        {"iPad4,2", "iPad Air"},     {"iPad4,3", "iPad Air"},     {"iPad5,3", "iPad Air2"},
        {"iPad5,4", "iPad Air2"},    {"iPad6,7", "iPad Pro"},     {"iPad6,8", "iPad Pro"},
        {"iPad2,5", "iPad Mini"},    {"iPad2,6", "iPad Mini"},    {"iPad2,7", "iPad Mini"},
        {"iPad4,4", "iPad mini 2"},  {"iPad4,5", "iPad mini 2"},  {"iPad4,6", "iPad mini 2"},
        {"iPad4,7", "iPad mini 3"},  {"iPad4,8", "iPad mini 3"},  {"iPad4,9", "iPad mini 3"},
        {"iPad5,1", "iPad mini 4"},  {"iPad5,2", "iPad mini 4"},
    };
    auto it = names.find(id);
    return it == names.end() ? id : it->second;
}

} // namespace school
