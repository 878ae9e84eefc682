#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace school {

// The cipher of the long connection. Everything on it is enciphered with the frame key
// (made from the socket pass phrase in UserData::Pi); the "data" of chat messages, unread
// pulls and pushes once more with the password key (made from UserData's password digest).
// Both keys: K = MD5 hex (of the pass phrase, or of the MD5 hex of the password); the
// AES key is K's first 16 characters, the initial vector its last 16, taken as text.
class EncryptManager {
public:
    static std::string encodeMD5(std::string_view text);

    // An outbound socket frame of the envelope's JSON text: the marker 0xFF (for the
    // authentication envelope, whose text holds "\"code\" : 444") or 0xF0, the Base64 of
    // the frame-key cipher text, and one 0x00 that ends the frame.
    static foundation::Data encodeData(std::string_view jsonText);
    // The text of an inbound frame (Base64, frame key); nothing when it does not decode,
    // decipher, or read as UTF-8.
    static std::optional<std::string> decodeData(const foundation::Data& base64Text);
    static std::optional<std::string> decodeData(std::string_view base64Text);

    // Base64 text (as bytes) of the UTF-8 text under the password key.
    static foundation::Data encodeDataWithPwd(std::string_view text);
    static std::optional<std::string> decodeDataWithPwd(const foundation::Data& base64Text);
    static std::optional<std::string> decodeDataWithPwd(std::string_view base64Text);

    // Base64 text (as bytes) under the frame key, with no marker and no end byte: for
    // values kept on the device, read back with decodeData().
    static foundation::Data encodeDataToLocal(std::string_view text);

    // The text without blanks and line feeds.
    std::string compressString(std::string_view text) const;

    static constexpr std::uint8_t kAuthenticationMarker = 0xFF;
    static constexpr std::uint8_t kMessageMarker = 0xF0;
    static constexpr std::uint8_t kFrameEnd = 0x00;
};

} // namespace school
