#pragma once

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class UserData;
class RegData;

// Class-level utilities of the shell, shared by every subsystem. Never instantiated.
class Util {
public:
    Util() = delete;

    // The one session record and the one sign-up scratch pad, made on first use.
    static std::shared_ptr<UserData> getCurrentUserInfo();
    static std::shared_ptr<RegData> getRegData();
    // Starts over with fresh instances (tests; a new process in all but name).
    static void resetSharedInstancesForTesting();

    // Socket payloads: the whole envelope with the frame key (a frame ready to write), and
    // the inner payload with the password key (Base64 text for "data").
    static foundation::Data encDataWithDic(const foundation::Value& envelope);
    static std::string encDataWithPswDic(const foundation::Value& payload);

    // Input validators (whole-text matches).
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
    static std::string trimStringWhole(const std::string& text);

    // The new-message alert by the user's settings, at most once a second.
    static void playSound();

    static void setIconKey(const foundation::Value& key, const foundation::Value& uid);
    static void setCoverKey(const foundation::Value& key, const foundation::Value& uid);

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

    static bool alertIfNetworkUnreachable();
    static bool toastOrReconnectNetwork();
    static std::string getDeviceModel();
};
