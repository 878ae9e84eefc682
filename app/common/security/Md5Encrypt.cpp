/*
 * Hashes text with MD5 and upper-cases the hex digest.
 */
#include "common/security/Md5Encrypt.h"

#include "platform/crypto/Crypto.h"

#include <algorithm>
#include <cctype>

namespace school {

std::string md5Encrypt(std::string_view text) {
    // find gives npos when there is no zero byte, and substr(0, npos) keeps the whole text;
    // "ab\0cd" is hashed as "ab".
    std::string digest = crypto::md5Hex(text.substr(0, text.find('\0')));
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return digest;
}

} // namespace school
