#pragma once

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace school {

// AES-128-CBC with PKCS#7 padding over a block of bytes. Key and initial vector are texts:
// at most 16 bytes of each are used, a shorter text is padded with zero bytes.
class DataAES {
public:
    DataAES() = delete;

    // Nothing when the cipher reports an error (a wrong key, damaged input).
    static std::optional<foundation::Data> AES128CBCOperation(crypto::Operation op,
                                                              const foundation::Data& data,
                                                              std::string_view key, std::string_view iv);
    static std::optional<foundation::Data> AES128CBCEncryptWithKey(const foundation::Data& data,
                                                                   std::string_view key, std::string_view iv);
    static std::optional<foundation::Data> AES128CBCDecryptWithKey(const foundation::Data& data,
                                                                   std::string_view key, std::string_view iv);
    // Key and initial vector from the MD5 hex of the secret: its first and last 16 characters.
    static std::optional<foundation::Data> AES128CBCEncryptWithSecret(const foundation::Data& data,
                                                                      std::string_view secret);
    static std::optional<std::string> AES128CBCEncryptToBase64WithSecret(const foundation::Data& data,
                                                                         std::string_view secret);
};

} // namespace school
