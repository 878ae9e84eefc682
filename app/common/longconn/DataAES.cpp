/*
 * Thin wrappers over the platform AES-128-CBC cipher. The key-and-vector methods pass straight
 * through. The secret methods derive both key and vector from the secret's MD5 hex before
 * enciphering, and can return the result as Base64 text.
 */
#include "common/longconn/DataAES.h"

#include "common/longconn/StringMd5.h"
#include "platform/foundation/Base64.h"

namespace school {

using foundation::Data;

std::optional<Data> DataAES::AES128CBCOperation(crypto::Operation op, const Data& data, std::string_view key,
                                                std::string_view iv) {
    return crypto::AES128CBCOperation(op, data, key, iv);
}

std::optional<Data> DataAES::AES128CBCEncryptWithKey(const Data& data, std::string_view key,
                                                     std::string_view iv) {
    return AES128CBCOperation(crypto::Operation::Encrypt, data, key, iv);
}

std::optional<Data> DataAES::AES128CBCDecryptWithKey(const Data& data, std::string_view key,
                                                     std::string_view iv) {
    return AES128CBCOperation(crypto::Operation::Decrypt, data, key, iv);
}

std::optional<Data> DataAES::AES128CBCEncryptWithSecret(const Data& data, std::string_view secret) {
    const std::string digest = md5HexDigest(secret);
    // The MD5 hex is 32 characters, so the first 16 become the key and the remaining 16 the
    // initial vector, both used as text bytes.
    return AES128CBCEncryptWithKey(data, std::string_view(digest).substr(0, 16),
                                   std::string_view(digest).substr(16));
}

std::optional<std::string> DataAES::AES128CBCEncryptToBase64WithSecret(const Data& data,
                                                                       std::string_view secret) {
    auto cipher = AES128CBCEncryptWithSecret(data, secret);
    // A failed encipherment gives nothing, not the Base64 of empty data.
    if (!cipher) return std::nullopt;
    return foundation::base64::encode(*cipher);
}

} // namespace school
