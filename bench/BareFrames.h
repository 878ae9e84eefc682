#pragma once

// The long connection's frames made and read with the libraries alone, for the floors' bare
// clients: nlohmann's compact JSON, AES-128-CBC by OpenSSL (through the platform's one call),
// Base64. A frame is a marker byte, the Base64 text of the envelope enciphered with the frame
// key, and a 0 byte; the data of codes 200 to 202 is enciphered again with the password key.
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

// A cipher's key and initial vector: the first and last 16 characters of an MD5 hex text.
struct CipherKey {
    std::string key, iv;

    static CipherKey ofDigest(const std::string& md5) { return {md5.substr(0, 16), md5.substr(16, 16)}; }
    // The frame key: of the socket's pass phrase.
    static CipherKey frame(const std::string& passPhrase) { return ofDigest(crypto::md5Hex(passPhrase)); }
    // The password key: of the MD5 hex of the password's MD5 hex.
    static CipherKey password(const std::string& password) {
        return ofDigest(crypto::md5Hex(crypto::md5Hex(password)));
    }
};

inline std::optional<std::string> cipher(crypto::Operation op, const foundation::Data& input,
                                         const CipherKey& k) {
    auto out = crypto::AES128CBCOperation(op, input, k.key, k.iv);
    if (!out) return std::nullopt;
    return std::string(out->begin(), out->end());
}

inline std::string encipherToBase64(const std::string& text, const CipherKey& k) {
    const auto sealed = cipher(crypto::Operation::Encrypt, foundation::Data(text.begin(), text.end()), k);
    return sealed ? foundation::base64::encode(*sealed) : std::string();
}

inline std::optional<nlohmann::json> decipherJson(std::string_view base64, const CipherKey& k) {
    const auto bytes = foundation::base64::decode(base64);
    if (!bytes) return std::nullopt;
    const auto text = cipher(crypto::Operation::Decrypt, *bytes, k);
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// Marker, the envelope's cipher text in Base64, 0.
inline std::string frame(std::uint8_t marker, const std::string& envelope, const CipherKey& frameKey) {
    const std::string text = encipherToBase64(envelope, frameKey);
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(static_cast<char>(marker));
    out += text;
    out.push_back('\0');
    return out;
}

// The authentication (444): its own marker, its data not enciphered.
inline std::string authenticationFrame(const std::string& ssid, const CipherKey& frameKey) {
    const nlohmann::json auth = {
        {"code", 444}, {"ssid", ssid}, {"data", {{"system", {{"type", "iphone"}, {"version", 3}}}}}};
    return frame(0xFF, auth.dump(), frameKey);
}

// A request of code 200 to 202: the payload enciphered with the password key inside the envelope.
inline std::string requestFrame(int code, const std::string& ssid, const nlohmann::json& payload,
                                const CipherKey& frameKey, const CipherKey& passwordKey) {
    const nlohmann::json envelope = {
        {"code", code}, {"ssid", ssid}, {"data", encipherToBase64(payload.dump(), passwordKey)}};
    return frame(0xF0, envelope.dump(), frameKey);
}

} // namespace bench
