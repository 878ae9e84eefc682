/*
 * Stores each login value in the user defaults as EncryptManager's local encoding of the text, and
 * reads it back through EncryptManager's decoder. All four values share the same save and load
 * helpers and differ only in their defaults key. Saving depends on the current user's connection,
 * while loading and clearing do not.
 */
#include "common/security/LocalKeyManager.h"

#include "common/longconn/EncryptManager.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/UserDefaults.h"

namespace school {

namespace {

core::Status save(const char* key, const std::string& text) {
    // Checked against the current user's connection at each save, so a save made while Pi is empty
    // fails and writes nothing.
    if (Util::getCurrentUserInfo()->connection().Pi.empty())
        return core::makeError("no socket pass phrase to encipher with");
    return foundation::UserDefaults::standard().setObject(key, EncryptManager::encodeDataToLocal(text));
}

std::optional<std::string> load(const char* key) {
    const foundation::Data stored = foundation::UserDefaults::standard().dataForKey(key);
    // A missing key reads as empty data and gives nothing without trying to decode.
    if (stored.empty()) return std::nullopt;
    return EncryptManager::decodeData(stored);
}

} // namespace

core::Status LocalKeyManager::saveSsidToLocal(const std::string& ssid) {
    return save(kSsidKey, ssid);
}
core::Status LocalKeyManager::saveUserPwdToLocal(const std::string& password) {
    return save(kPasswordKey, password);
}
core::Status LocalKeyManager::saveUserNameToLocal(const std::string& userName) {
    return save(kUserNameKey, userName);
}
core::Status LocalKeyManager::saveUserIdToLocal(const std::string& userId) {
    return save(kUserIdKey, userId);
}

std::optional<std::string> LocalKeyManager::getLocalSsid() {
    return load(kSsidKey);
}
std::optional<std::string> LocalKeyManager::getLocalUserPwd() {
    return load(kPasswordKey);
}
std::optional<std::string> LocalKeyManager::getLocalUserName() {
    return load(kUserNameKey);
}
std::optional<std::string> LocalKeyManager::getLocalUserId() {
    return load(kUserIdKey);
}

core::Status LocalKeyManager::clearLocalInfo() {
    auto& defaults = foundation::UserDefaults::standard();
    for (const char* key : {kSsidKey, kPasswordKey, kUserIdKey}) {
        // Stops at the first failed removal, which leaves the later keys in place and skips the
        // flush.
        if (auto removed = defaults.removeObject(key); !removed) return removed;
    }
    // Flushes the removals to storage once all three have succeeded.
    return defaults.synchronize();
}

} // namespace school
