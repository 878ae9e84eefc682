#pragma once

#include "platform/core/Result.h"

#include <optional>
#include <string>

namespace school {

// The session id, password, user name and user id kept in the user defaults (a file only
// the user can read), each enciphered under the socket frame key. Reading back needs the
// same socket pass phrase as when the value was saved. Class operations only.
class LocalKeyManager {
public:
    LocalKeyManager() = delete;

    static constexpr const char* kSsidKey = "SSID";
    static constexpr const char* kPasswordKey = "PWD";
    static constexpr const char* kUserNameKey = "USERNAME";
    static constexpr const char* kUserIdKey = "USERID";

    // Refused while no socket pass phrase is set: a value enciphered with the key of an
    // empty phrase would be as good as plain text on disk.
    static core::Status saveSsidToLocal(const std::string& ssid);
    static core::Status saveUserPwdToLocal(const std::string& password);
    static core::Status saveUserNameToLocal(const std::string& userName);
    static core::Status saveUserIdToLocal(const std::string& userId);

    // Nothing when absent or when the value does not decipher under the current key.
    static std::optional<std::string> getLocalSsid();
    static std::optional<std::string> getLocalUserPwd();
    static std::optional<std::string> getLocalUserName();
    static std::optional<std::string> getLocalUserId();

    // Removes the session id, password and user id; the user name stays.
    static core::Status clearLocalInfo();
};

} // namespace school
