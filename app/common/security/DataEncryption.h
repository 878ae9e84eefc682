#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace school {

// AES in ECB mode with PKCS #7 padding and a 128-bit key made from a key text: the first
// 16 bytes of its UTF-8 form, zero-padded when shorter (a longer text, such as the socket
// pass phrase, gives its first 16 bytes). The names keep the historical "256".
class DataEncryption {
public:
    DataEncryption() = delete;

    static std::optional<foundation::Data> AES256EncryptWithKey(const foundation::Data& data,
                                                                std::string_view key);
    // Nothing when the data is not a whole number of blocks or the padding is wrong.
    static std::optional<foundation::Data> AES256DecryptWithKey(const foundation::Data& data,
                                                                std::string_view key);
};

} // namespace school
