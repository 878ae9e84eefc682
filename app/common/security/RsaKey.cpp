#include "common/security/RsaKey.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace school {

using foundation::Data;

namespace {

struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

Ctx contextFor(EVP_PKEY* key) {
    return Ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
}

} // namespace

RsaKey::~RsaKey() {
    EVP_PKEY_free(m_key);
}

std::shared_ptr<RsaKey> RsaKey::generate(int bits) {
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1) return nullptr;
    if (EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &key) != 1) return nullptr;
    return std::shared_ptr<RsaKey>(new RsaKey(key, true));
}

std::shared_ptr<RsaKey> RsaKey::fromPublicKeyBits(const Data& pkcs1) {
    if (pkcs1.empty()) return nullptr;
    const unsigned char* p = pkcs1.data();
    EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(pkcs1.size()));
    if (!key) return nullptr;
    // Trailing bytes mean the data was not one key.
    if (p != pkcs1.data() + pkcs1.size()) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::shared_ptr<RsaKey>(new RsaKey(key, false));
}

std::shared_ptr<RsaKey> RsaKey::fromPrivateKeyBits(const Data& pkcs1) {
    if (pkcs1.empty()) return nullptr;
    const unsigned char* p = pkcs1.data();
    EVP_PKEY* key = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(pkcs1.size()));
    if (!key) return nullptr;
    if (p != pkcs1.data() + pkcs1.size()) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::shared_ptr<RsaKey>(new RsaKey(key, true));
}

std::size_t RsaKey::blockSize() const {
    const int size = EVP_PKEY_get_size(m_key);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

Data RsaKey::publicKeyBits() const {
    unsigned char* out = nullptr;
    const int length = i2d_PublicKey(m_key, &out);
    if (length <= 0) return {};
    Data bits(out, out + length);
    OPENSSL_free(out);
    return bits;
}

std::shared_ptr<RsaKey> RsaKey::publicKey() const {
    return fromPublicKeyBits(publicKeyBits());
}

std::optional<Data> RsaKey::privateKeyBits() const {
    if (!m_private) return std::nullopt;
    unsigned char* out = nullptr;
    const int length = i2d_PrivateKey(m_key, &out);
    if (length <= 0) return std::nullopt;
    Data bits(out, out + length);
    OPENSSL_clear_free(out, static_cast<std::size_t>(length));
    return bits;
}

std::optional<Data> RsaKey::encryptBlock(const Data& piece) const {
    const std::size_t block = blockSize();
    if (block < 11 || piece.size() > block - 11) return std::nullopt;
    Ctx ctx = contextFor(m_key);
    if (!ctx) return std::nullopt;
    Data out(block);
    std::size_t length = out.size();
    if (m_private) {
        // No digest set: the bytes themselves go into the signature-type block.
        if (EVP_PKEY_sign_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(ctx.get(), out.data(), &length, piece.data(), piece.size()) != 1)
            return std::nullopt;
    } else {
        if (EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_encrypt(ctx.get(), out.data(), &length, piece.data(), piece.size()) != 1)
            return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::optional<Data> RsaKey::decryptBlock(const Data& block) const {
    if (block.size() != blockSize()) return std::nullopt;
    Ctx ctx = contextFor(m_key);
    if (!ctx) return std::nullopt;
    Data out(block.size());
    std::size_t length = out.size();
    if (m_private) {
        if (EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_decrypt(ctx.get(), out.data(), &length, block.data(), block.size()) != 1)
            return std::nullopt;
    } else {
        if (EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_verify_recover(ctx.get(), out.data(), &length, block.data(), block.size()) != 1)
            return std::nullopt;
    }
    out.resize(length);
    return out;
}

bool RsaKey::verifyRaw(const Data& message, const Data& signature) const {
    if (signature.size() != blockSize()) return false;
    Ctx ctx = contextFor(m_key);
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_verify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) ==
               1;
}

} // namespace school
