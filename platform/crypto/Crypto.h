#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

using foundation::Data;

// Lower-case hexadecimal MD5 of the bytes (32 characters).
std::string md5Hex(std::string_view bytes);
std::string md5Hex(const Data& bytes);
std::string hex(const Data& bytes);

enum class Operation { Encrypt, Decrypt };

// AES-128 in CBC mode with PKCS#7 padding. The key and the initial vector are texts,
// copied into zero-filled 17-byte buffers of which the first 16 bytes are used, as the
// peer does. Nothing on a cipher error (a wrong key, damaged input).
std::optional<Data> AES128CBCOperation(Operation op, const Data& input, std::string_view key,
                                       std::string_view iv);

// Cryptographically secure random bytes.
Data randomBytes(std::size_t count);

// PBKDF2-HMAC-SHA256.
Data pbkdf2Sha256(std::string_view password, const Data& salt, int iterations, std::size_t length);

// Equality that takes the same time whatever the contents (for hashes and tokens).
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace crypto
