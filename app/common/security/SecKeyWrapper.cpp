#include "common/security/SecKeyWrapper.h"

#include "common/security/KeyStore.h"
#include "common/security/RsaKey.h"
#include "platform/core/Log.h"
#include "platform/foundation/Base64.h"

#include <algorithm>
#include <openssl/evp.h>

namespace school {

using foundation::Data;

namespace {

// The rsaEncryption algorithm identifier with a null parameter.
constexpr std::uint8_t kRsaAlgorithmIdentifier[15] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                                      0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};

Data bytesOf(const std::string& text) {
    return Data(text.begin(), text.end());
}

// Skips a DER length field at index (short form below 0x81, else 0x80 + count bytes).
bool skipLength(const Data& der, std::size_t& index) {
    if (index >= der.size()) return false;
    const std::uint8_t first = der[index];
    index += first < 0x81 ? 1 : 1 + static_cast<std::size_t>(first - 0x80);
    return index <= der.size();
}

std::shared_ptr<RsaKey> keyOf(const core::Result<KeyStore::Item>& item) {
    if (!item) return nullptr;
    return item->keyClass == KeyStore::KeyClass::Private ? RsaKey::fromPrivateKeyBits(item->keyData)
                                                         : RsaKey::fromPublicKeyBits(item->keyData);
}

} // namespace

std::optional<Data> SecKeyWrapper::stripPublicKeyHeader(const Data& der) {
    if (der.empty() || der[0] != 0x30) return std::nullopt;
    std::size_t index = 1;
    if (!skipLength(der, index)) return std::nullopt;
    if (der.size() - index < sizeof kRsaAlgorithmIdentifier ||
        !std::equal(std::begin(kRsaAlgorithmIdentifier), std::end(kRsaAlgorithmIdentifier),
                    der.begin() + index))
        return std::nullopt;
    index += sizeof kRsaAlgorithmIdentifier;
    if (index >= der.size() || der[index] != 0x03) return std::nullopt;
    ++index;
    if (!skipLength(der, index)) return std::nullopt;
    if (index >= der.size() || der[index] != 0x00) return std::nullopt;
    ++index;
    return Data(der.begin() + static_cast<std::ptrdiff_t>(index), der.end());
}

std::shared_ptr<RsaKey> SecKeyWrapper::addPublicKey(const std::string& tag, const Data& keyBits) {
    if (!RsaKey::fromPublicKeyBits(keyBits)) return nullptr;
    const Data tagBytes = bytesOf(tag);
    (void)KeyStore::remove(tagBytes);
    auto ref = KeyStore::add(tagBytes, KeyStore::KeyClass::Public, keyBits);
    if (!ref) {
        core::Log::line("SecKeyWrapper--" + ref.error().message);
        return nullptr;
    }
    return getKeyRefWithPersistentKeyRef(*ref);
}

std::shared_ptr<RsaKey> SecKeyWrapper::addPublicKey(const std::string& tag, const std::string& keyString) {
    auto der = foundation::base64::decode(keyString);
    if (!der) return nullptr;
    auto bits = stripPublicKeyHeader(*der);
    if (!bits) return nullptr;
    return addPublicKey(tag, *bits);
}

std::shared_ptr<RsaKey> SecKeyWrapper::getKeyRefWithPersistentKeyRef(const Data& persistentRef) {
    return keyOf(KeyStore::findByPersistentRef(persistentRef));
}

bool SecKeyWrapper::verifySignature(const Data& data, const std::shared_ptr<RsaKey>& key,
                                    const Data& signature) {
    if (!key || signature.size() < key->blockSize()) return false;
    const Data block(signature.begin(), signature.begin() + static_cast<std::ptrdiff_t>(key->blockSize()));
    return key->verifyRaw(getHashBytes(data), block);
}

std::optional<Data> SecKeyWrapper::encrypt(const Data& data, const Data& publicKeyDer) {
    auto bits = stripPublicKeyHeader(publicKeyDer);
    if (!bits) return std::nullopt;
    auto key = addPublicKey(kPublicKeyTagWord, *bits);
    if (!key) return std::nullopt;
    std::optional<Data> out = Data{};
    for (std::size_t offset = 0; offset < data.size(); offset += kEncryptPieceSize) {
        const std::size_t length = std::min(kEncryptPieceSize, data.size() - offset);
        const Data piece(data.begin() + static_cast<std::ptrdiff_t>(offset),
                         data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        auto block = key->encryptBlock(piece);
        if (!block) {
            out.reset();
            break;
        }
        out->insert(out->end(), block->begin(), block->end());
    }
    removePublicKey(kPublicKeyTagWord);
    return out;
}

Data SecKeyWrapper::getHashBytes(const Data& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha1(), nullptr) != 1) return {};
    return Data(digest, digest + length);
}

void SecKeyWrapper::removePublicKey(const std::string& tag) {
    (void)KeyStore::remove(bytesOf(tag));
}

} // namespace school
