/*
 * Turns the long connection's frames and the password-keyed payloads into JSON objects and back.
 * An inbound frame is checked for a marker byte. The rest is Base64-decoded, deciphered with the
 * key derived from the pass phrase, and parsed. Answers go the other way and gain a 0x00
 * terminator. Payloads take the same decipher-and-parse path, but with a key the caller supplies
 * and with no marker or terminator. Each failing step becomes an error Result, an empty string or
 * an empty optional.
 */
#include "standin/FrameCodec.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"

namespace standin {

namespace {

constexpr unsigned char kMarkerAuthentication = 0xFF;
constexpr unsigned char kMarkerOther = 0xF0;

// Valid JSON that is an array, number or text is still refused, so callers may look fields up by
// name.
core::Result<foundation::Value> parseObject(std::string_view text) {
    auto parsed = foundation::json::parse(text);
    if (!parsed) return core::makeError("not JSON: " + parsed.error().message);
    if (!parsed->isDictionary()) return core::makeError("not a JSON object");
    return std::move(parsed).value();
}

} // namespace

CipherKey CipherKey::fromSecret(std::string_view secret) {
    const std::string k = crypto::md5Hex(secret);
    return CipherKey{k.substr(0, 16), k.substr(16, 16)};
}

std::string encipherToBase64(std::string_view text, const CipherKey& key) {
    const foundation::Data plain(text.begin(), text.end());
    auto sealed = crypto::AES128CBCOperation(crypto::Operation::Encrypt, plain, key.key, key.iv);
    // An empty string stands for failure, and callers test for it. A real encipherment is never
    // empty: even a text of 0 bytes pads to one 16-byte block, which is 24 Base64 characters.
    return sealed ? foundation::base64::encode(*sealed) : std::string();
}

std::optional<std::string> decipherBase64(std::string_view base64, const CipherKey& key) {
    auto bytes = foundation::base64::decode(base64);
    // A frame that holds only its marker byte decodes to nothing and fails here, before the cipher
    // runs.
    if (!bytes || bytes->empty()) return std::nullopt;
    auto plain = crypto::AES128CBCOperation(crypto::Operation::Decrypt, *bytes, key.key, key.iv);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

core::Result<foundation::Value> FrameCodec::decodeRequest(std::string_view frame) const {
    if (frame.empty()) return core::makeError("empty frame");
    const auto marker = static_cast<unsigned char>(frame.front());
    // Either marker lets the frame through. Which one it was matters only to
    // hasAuthenticationMarker.
    if (marker != kMarkerAuthentication && marker != kMarkerOther) return core::makeError("no frame marker");
    // substr(1) drops the marker byte, so only the Base64 text reaches the decoder.
    auto text = decipherBase64(frame.substr(1), m_frameKey);
    if (!text) return core::makeError("frame does not decipher");
    return parseObject(*text);
}

bool FrameCodec::hasAuthenticationMarker(std::string_view frame) {
    return !frame.empty() && static_cast<unsigned char>(frame.front()) == kMarkerAuthentication;
}

core::Result<std::string> FrameCodec::encodeAnswer(const foundation::Value& envelope) const {
    auto text = foundation::json::write(envelope, foundation::json::Style::Pretty);
    if (!text) return text.error();
    std::string frame = encipherToBase64(*text, m_frameKey);
    if (frame.empty()) return core::makeError("answer does not encipher");
    // Base64 text never contains 0x00, so this terminator is the only one in the frame.
    frame.push_back('\0');
    return frame;
}

core::Result<foundation::Value> FrameCodec::openPayload(const foundation::Value& data, const CipherKey& key) {
    // A "data" value that is an object or a number is refused before anything is deciphered.
    if (!data.isText()) return core::makeError("payload is not a text");
    auto text = decipherBase64(data.text(), key);
    if (!text) return core::makeError("payload does not decipher");
    return parseObject(*text);
}

core::Result<std::string> FrameCodec::sealPayload(const foundation::Value& payload, const CipherKey& key) {
    auto text = foundation::json::write(payload, foundation::json::Style::Pretty);
    if (!text) return text.error();
    std::string sealed = encipherToBase64(*text, key);
    if (sealed.empty()) return core::makeError("payload does not encipher");
    return sealed;
}

} // namespace standin
