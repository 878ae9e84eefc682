#pragma once

#include <string>
#include <string_view>

namespace school {

// The MD5 of a text's UTF-8 bytes up to its first zero byte, as 32 upper-case hexadecimal
// digits. (The digest of passwords and socket keys, md5HexDigest, is lower-case.)
std::string md5Encrypt(std::string_view text);

} // namespace school
