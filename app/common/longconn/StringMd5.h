#pragma once

#include "platform/crypto/Crypto.h"

#include <string>
#include <string_view>

namespace school {

// The lower-case hexadecimal MD5 of a text's UTF-8 bytes, always 32 characters. Passwords
// travel to the servers in this form, and the socket keys are made from it.
inline std::string md5HexDigest(std::string_view text) {
    return crypto::md5Hex(text);
}

} // namespace school
