#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <optional>

struct evp_pkey_st;

namespace school {

// An RSA key held in memory: the handle that the key store's items turn into. A private
// key also carries its public half. Key bits travel in the PKCS #1 DER forms
// (RSAPublicKey, RSAPrivateKey). Immutable, so it may be shared between threads.
class RsaKey {
public:
    ~RsaKey();
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    // A new key pair (the private key); nothing when the library refuses.
    static std::shared_ptr<RsaKey> generate(int bits);
    static std::shared_ptr<RsaKey> fromPublicKeyBits(const foundation::Data& pkcs1);
    static std::shared_ptr<RsaKey> fromPrivateKeyBits(const foundation::Data& pkcs1);

    bool isPrivate() const { return m_private; }
    // The modulus length in bytes: what one cipher block takes.
    std::size_t blockSize() const;
    std::shared_ptr<RsaKey> publicKey() const;
    foundation::Data publicKeyBits() const;
    // Nothing for a public key.
    std::optional<foundation::Data> privateKeyBits() const;

    // One PKCS #1 version 1.5 block of blockSize() bytes from at most blockSize() - 11
    // bytes: encryption with a public key, the signature-type block with a private key
    // (which the public key reads back with decryptBlock()).
    std::optional<foundation::Data> encryptBlock(const foundation::Data& piece) const;
    // The inverse of encryptBlock() by the other half of the pair; block must be exactly
    // blockSize() bytes.
    std::optional<foundation::Data> decryptBlock(const foundation::Data& block) const;
    // Whether signature (blockSize() bytes) is the PKCS #1 version 1.5 signature block of
    // exactly these bytes, with no digest information around them.
    bool verifyRaw(const foundation::Data& message, const foundation::Data& signature) const;

private:
    RsaKey(evp_pkey_st* key, bool isPrivate) : m_key(key), m_private(isPrivate) {}
    evp_pkey_st* m_key;
    bool m_private;
};

} // namespace school
