#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace school {

// Base64, AES and MD5 in the forms of the local credential helpers. Class operations only.
class SecurityUtil {
public:
    SecurityUtil() = delete;

    static std::string encodeBase64String(std::string_view text);
    // Nothing when the text is not Base64 or the bytes are not UTF-8.
    static std::optional<std::string> decodeBase64String(std::string_view base64Text);
    static std::string encodeBase64Data(const foundation::Data& data);
    static std::optional<std::string> decodeBase64Data(const foundation::Data& base64Text);

    // AES (see DataEncryption) with the session's socket pass phrase as key text.
    static std::optional<foundation::Data> encryptAESData(std::string_view text);
    static std::optional<std::string> decryptAESData(const foundation::Data& data);

    static std::string encryptMD5String(std::string_view text);
};

} // namespace school
