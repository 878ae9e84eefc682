#include "common/security/SecurityUtil.h"

#include "common/security/DataEncryption.h"
#include "common/security/Md5Encrypt.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Text.h"

namespace school {

using foundation::Data;

namespace {

std::optional<std::string> utf8Text(const Data& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!foundation::text::isValidUtf8(text)) return std::nullopt;
    return text;
}

} // namespace

std::string SecurityUtil::encodeBase64String(std::string_view text) {
    return foundation::base64::encode(text);
}

std::optional<std::string> SecurityUtil::decodeBase64String(std::string_view base64Text) {
    auto bytes = foundation::base64::decode(base64Text);
    if (!bytes) return std::nullopt;
    return utf8Text(*bytes);
}

std::string SecurityUtil::encodeBase64Data(const Data& data) {
    return foundation::base64::encode(data);
}

std::optional<std::string> SecurityUtil::decodeBase64Data(const Data& base64Text) {
    return decodeBase64String(
        std::string_view(reinterpret_cast<const char*>(base64Text.data()), base64Text.size()));
}

std::optional<Data> SecurityUtil::encryptAESData(std::string_view text) {
    return DataEncryption::AES256EncryptWithKey(Data(text.begin(), text.end()),
                                                Util::getCurrentUserInfo()->connection().Pi);
}

std::optional<std::string> SecurityUtil::decryptAESData(const Data& data) {
    auto plain = DataEncryption::AES256DecryptWithKey(data, Util::getCurrentUserInfo()->connection().Pi);
    if (!plain) return std::nullopt;
    return utf8Text(*plain);
}

std::string SecurityUtil::encryptMD5String(std::string_view text) {
    return md5Encrypt(text);
}

} // namespace school
