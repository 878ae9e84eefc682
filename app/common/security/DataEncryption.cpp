/*
 * Runs AES-128-ECB through OpenSSL's EVP interface in both directions. The two public calls differ
 * only in the encrypt flag. The context is freed by its unique_ptr on every return path.
 */
#include "common/security/DataEncryption.h"

#include <algorithm>
#include <array>
#include <memory>
#include <openssl/evp.h>

namespace school {

using foundation::Data;

namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<Data> aesEcb(const Data& data, std::string_view keyText, bool encrypt) {
    // Key bytes past the text stay zero: "abc" gives a, b, c and thirteen zero bytes. Only the
    // first 16 bytes of a longer text count.
    std::array<unsigned char, 16> key{};
    std::copy_n(keyText.begin(), std::min(keyText.size(), key.size()), key.begin());
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding can add a whole block when encrypting, so the buffer has 16 spare bytes: 32 bytes in
    // become 48 out.
    Data out(data.size() + 16);
    int length = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &length, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + length, &tail) != 1)
        return std::nullopt;
    // Trims to what update and final wrote together.
    out.resize(static_cast<std::size_t>(length + tail));
    return out;
}

} // namespace

std::optional<Data> DataEncryption::AES256EncryptWithKey(const Data& data, std::string_view key) {
    return aesEcb(data, key, true);
}

std::optional<Data> DataEncryption::AES256DecryptWithKey(const Data& data, std::string_view key) {
    return aesEcb(data, key, false);
}

} // namespace school
