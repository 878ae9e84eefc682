#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// AES-128-CBC key material: the 32 hex characters of md5Hex(secret), the first 16 as the
// key and the last 16 as the initial vector (the characters themselves, not decoded hex).
struct CipherKey {
    std::string key;
    std::string iv;

    static CipherKey fromSecret(std::string_view secret);
    // A user's payload key: the client hashes the password twice; the store keeps the
    // first hash, so one more gives the key.
    static CipherKey forPasswordMd5(std::string_view passwordMd5) { return fromSecret(passwordMd5); }
    // The same key from its 32 hex characters, md5Hex(passwordMd5), as a session keeps them.
    static CipherKey fromPayloadKey(std::string_view hex) {
        return hex.size() == 32 ? CipherKey{std::string(hex.substr(0, 16)), std::string(hex.substr(16))}
                                : CipherKey{};
    }
};

// Base64 of the enciphered UTF-8 text, and back (nothing when either step fails).
std::string encipherToBase64(std::string_view text, const CipherKey& key);
// The length of encipherToBase64 of a text of this many bytes, whatever the key: the cipher
// pads to the next whole block, Base64 writes four characters for every three bytes.
constexpr std::size_t sealedLength(std::size_t textBytes) {
    const std::size_t enciphered = (textBytes / 16 + 1) * 16;
    return (enciphered + 2) / 3 * 4;
}
std::optional<std::string> decipherBase64(std::string_view base64, const CipherKey& key);

// The envelopes of the long connection as the server sees them: requests arrive as
// marker byte (0xFF or 0xF0) + Base64 of the enciphered JSON; answers leave as the Base64
// text alone, followed by 0x00. JSON is always written in the pretty form.
class FrameCodec {
public:
    explicit FrameCodec(std::string_view passPhrase) : m_frameKey(CipherKey::fromSecret(passPhrase)) {}

    // One inbound frame without its terminator; an error unless it holds a JSON object.
    core::Result<foundation::Value> decodeRequest(std::string_view frame) const;
    // True when the frame carries the marker of the authentication (0xFF).
    static bool hasAuthenticationMarker(std::string_view frame);
    // The bytes of an answer frame, terminator included.
    core::Result<std::string> encodeAnswer(const foundation::Value& envelope) const;

    // The password-keyed "data" of chat requests, answers and pushes.
    static core::Result<foundation::Value> openPayload(const foundation::Value& data, const CipherKey& key);
    static core::Result<std::string> sealPayload(const foundation::Value& payload, const CipherKey& key);

private:
    CipherKey m_frameKey;
};

} // namespace standin
