#pragma once

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace school {

class UserData;
class RegData;

// Class-level utilities of the shell, shared by every subsystem. Never instantiated.
class Util {
public:
    Util() = delete;

    // The one session record and the one sign-up scratch pad (the environment's), made on
    // first use.
    static std::shared_ptr<UserData> getCurrentUserInfo();
    static std::shared_ptr<RegData> getRegData();

    // Socket payloads: the whole envelope with the frame key (a frame ready to write; logged
    // as "Encode Data: %@" with the session id masked), and the inner payload with the
    // password key (Base64 text for "data"). An envelope that cannot be written as JSON
    // gives an empty frame and an empty text.
    static foundation::Data encDataWithDic(const foundation::Value& envelope);
    static std::string encDataWithPswDic(const foundation::Value& payload);

    // Input validators: ICU patterns matched against the whole text, lengths in UTF-16 units.
    static bool isValidAccountName(const std::string& account, std::int64_t userType);
    static bool isValidXm(const std::string& text);
    static bool isValidNick(const std::string& text);
    static bool isValidMobileNumber(const std::string& text);
    static bool isValidPassword(const std::string& text);
    static bool isValidSmsCode(const std::string& text);
    static bool isChinese(const std::string& text);
    static bool isValidXbm(const foundation::Value& number);
    static bool isValidRelation(const std::string& text);
    static std::string xbmText(const foundation::Value& code);
    static std::string stringFromDate(foundation::Date date);
    // The pieces between white space, joined by one blank.
    static std::string trimStringWhole(const std::string& text);

    // The new-message alert by the user's settings ("s1" alert, "s2" sound, "s3" vibration).
    // A request less than a second after the previous one, on the monotonic clock (the run
    // loop's, so tests drive it), plays nothing and still renews the stamp.
    static void playSound();
    static constexpr const char* kNewMessageSound = "/System/Library/Audio/UISounds/sms-received1.caf";

    // Stores the key under the user id's text in the head-picture (cover) map and writes the
    // whole map to its file; a missing key or user id stores nothing.
    static void setIconKey(const foundation::Value& key, const foundation::Value& uid);
    static void setCoverKey(const foundation::Value& key, const foundation::Value& uid);

    // Rows of the circle cache in the per-user database, values bound in order; a failure is
    // not reported (the caller goes on).
    static void insertBlogData(const foundation::Value& postId, const foundation::Value& uid,
                               const foundation::Value& xm, const foundation::Value& nick,
                               const foundation::Value& icon, const foundation::Value& coverImg,
                               const foundation::Value& range, const foundation::Value& content,
                               const foundation::Value& files, const foundation::Value& isSuccess,
                               const foundation::Value& sendTime);
    static void insertPersonalBlogData(const foundation::Value& postId, const foundation::Value& uid,
                                       const foundation::Value& xm, const foundation::Value& nick,
                                       const foundation::Value& icon, const foundation::Value& range,
                                       const foundation::Value& content, const foundation::Value& files,
                                       const foundation::Value& sendTime);
    static void insertPingLun(const foundation::Value& postId, const foundation::Value& pinglunId,
                              const foundation::Value& uid, const foundation::Value& xm,
                              const foundation::Value& nick, const foundation::Value& content,
                              const foundation::Value& sendTime);

    // With no network: an alert "网络无法连接，无法完成本操作" and true; else false at once.
    static bool alertIfNetworkUnreachable();
    // With a network: posts "reconnectSocket" and true; else the toast "无法连接网络" and false.
    static bool toastOrReconnectNetwork();
    // The marketing name of this machine's identifier (uname), or the identifier itself.
    static std::string getDeviceModel();
    static std::string deviceModelName(const std::string& machineIdentifier);
};

} // namespace school
