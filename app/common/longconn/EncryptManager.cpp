#include "common/longconn/EncryptManager.h"

#include "common/longconn/DataAES.h"
#include "common/longconn/StringMd5.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace school {

using foundation::Data;

namespace {

// The member "code" with the value 444, as the pretty JSON writer puts it.
constexpr std::string_view kAuthenticationCode = "\"code\" : 444";

struct Key {
    std::string digest;
    std::string_view key() const { return std::string_view(digest).substr(0, 16); }
    std::string_view iv() const { return std::string_view(digest).substr(16, 16); }
};

// The digest of the last secret seen, so that a stream of frames under one key does not
// hash the same text again and again. Compared with the session's value at each use: a
// new pass phrase or password gives the new key at once.
class KeyCache {
public:
    template <class Derive> const Key& get(const std::string& current, Derive derive) {
        if (!m_filled || current != m_secret) {
            m_secret = current;
            m_key = Key{derive(current)};
            m_filled = true;
        }
        return m_key;
    }

private:
    std::string m_secret;
    Key m_key;
    bool m_filled = false;
};

const Key& frameKey() {
    thread_local KeyCache cache;
    return cache.get(Util::getCurrentUserInfo()->connection().Pi,
                     [](const std::string& pi) { return md5HexDigest(pi); });
}

// The session keeps the MD5 hex of the password, so one more MD5 gives the key (the MD5 hex
// of the MD5 hex of the password as typed).
const Key& passwordKey() {
    thread_local KeyCache cache;
    return cache.get(Util::getCurrentUserInfo()->password(),
                     [](const std::string& digest) { return md5HexDigest(digest); });
}

Data bytesOf(std::string_view text) {
    return Data(text.begin(), text.end());
}

// The Base64 of the text's cipher text, written after `before` bytes and followed by `after`
// bytes of the result, so that a frame is made in one buffer; nothing when it does not encipher.
std::optional<Data> encipherToBase64(std::string_view text, const Key& k, std::size_t before = 0,
                                     std::size_t after = 0) {
    auto cipher = DataAES::AES128CBCEncryptWithKey(bytesOf(text), k.key(), k.iv());
    if (!cipher) return std::nullopt;
    Data out(before + foundation::base64::encodedSize(cipher->size()) + after);
    foundation::base64::encodeTo(cipher->data(), cipher->size(), out.data() + before);
    return out;
}

std::optional<std::string> decipherBase64(std::string_view base64Text, const Key& k) {
    auto cipher = foundation::base64::decode(base64Text);
    if (!cipher) return std::nullopt;
    auto plain = DataAES::AES128CBCDecryptWithKey(*cipher, k.key(), k.iv());
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    if (!foundation::text::isValidUtf8(text)) return std::nullopt;
    return text;
}

std::string_view viewOf(const Data& data) {
    return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

} // namespace

std::string EncryptManager::encodeMD5(std::string_view text) {
    return md5HexDigest(text);
}

Data EncryptManager::encodeData(std::string_view jsonText) {
    const std::uint8_t marker =
        jsonText.find(kAuthenticationCode) != std::string_view::npos ? kAuthenticationMarker : kMessageMarker;
    Data frame = encipherToBase64(jsonText, frameKey(), 1, 1).value_or(Data(2));
    frame.front() = marker;
    frame.back() = kFrameEnd;
    return frame;
}

std::optional<std::string> EncryptManager::decodeData(const Data& base64Text) {
    return decodeData(viewOf(base64Text));
}

std::optional<std::string> EncryptManager::decodeData(std::string_view base64Text) {
    return decipherBase64(base64Text, frameKey());
}

Data EncryptManager::encodeDataWithPwd(std::string_view text) {
    return encipherToBase64(text, passwordKey()).value_or(Data());
}

std::optional<std::string> EncryptManager::decodeDataWithPwd(const Data& base64Text) {
    return decodeDataWithPwd(viewOf(base64Text));
}

std::optional<std::string> EncryptManager::decodeDataWithPwd(std::string_view base64Text) {
    return decipherBase64(base64Text, passwordKey());
}

Data EncryptManager::encodeDataToLocal(std::string_view text) {
    return encipherToBase64(text, frameKey()).value_or(Data());
}

std::string EncryptManager::compressString(std::string_view text) const {
    std::string out(text);
    std::erase_if(out, [](char c) { return c == ' ' || c == '\n'; });
    return out;
}

} // namespace school
