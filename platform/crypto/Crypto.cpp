/*
 * Wraps OpenSSL to provide hex and MD5 digests, AES-128-CBC with text keys, random bytes,
 * PBKDF2-SHA256 and length-checked constant-time comparison. The AES cipher is fetched once per
 * process. Each thread reuses one cipher context, which every AES call reinitialises with its own
 * key, IV and direction. AES failures return nullopt; randomBytes and pbkdf2Sha256 signal failure
 * with an empty result.
 */
#include "platform/crypto/Crypto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace crypto {

std::string hex(const Data& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // The high nibble comes first: the byte 0xA7 gives "a" and then "7".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string md5Hex(std::string_view bytes) {
    // The buffer is sized for the largest digest and then cut to the length OpenSSL reports (16
    // for MD5, giving 32 hex characters); if the call fails, len stays 0 and the text is empty.
    Data digest(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_md5(), nullptr);
    digest.resize(len);
    return hex(digest);
}

std::string md5Hex(const Data& bytes) {
    return md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// The provider's AES-128-CBC, fetched once: a fetch per call (what EVP_aes_128_cbc() costs
// on each initialisation) weighs as much as ciphering a chat message.
const EVP_CIPHER* aes128Cbc() {
    // A function-local static is initialised once, even with concurrent callers; a failed fetch
    // leaves it null, which the AES call checks.
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

// One context per thread, initialised afresh for each operation.
EVP_CIPHER_CTX* threadContext() {
    thread_local std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                                     EVP_CIPHER_CTX_free);
    return ctx.get();
}

} // namespace

std::optional<Data> AES128CBCOperation(Operation op, const Data& input, std::string_view key,
                                       std::string_view iv) {
    // The peer copies each text into a zero-filled 17-byte buffer and uses 16 bytes of it.
    std::array<unsigned char, 17> keyBuf{};
    std::array<unsigned char, 17> ivBuf{};
    // Longer texts are cut at 16 bytes, and shorter ones are followed by zeros: "abc" becomes a,
    // b, c and then 13 zero bytes.
    std::memcpy(keyBuf.data(), key.data(), std::min<std::size_t>(key.size(), 16));
    std::memcpy(ivBuf.data(), iv.data(), std::min<std::size_t>(iv.size(), 16));

    EVP_CIPHER_CTX* ctx = threadContext();
    const EVP_CIPHER* cipher = aes128Cbc();
    if (!ctx || !cipher) return std::nullopt;
    const int enc = op == Operation::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(ctx, cipher, keyBuf.data(), ivBuf.data(), enc, nullptr) != 1) return std::nullopt;
    // Padding adds at most one block, so input plus 16 covers both directions: 20 bytes encrypt to
    // 32.
    Data out(input.size() + 16);
    int len1 = 0;
    int len2 = 0;
    if (EVP_CipherUpdate(ctx, out.data(), &len1, input.data(), static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // This call writes the padding block when encrypting, or checks and strips it when decrypting;
    // a wrong key or a damaged last block usually fails here.
    if (EVP_CipherFinal_ex(ctx, out.data() + len1, &len2) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(len1 + len2));
    return out;
}

Data randomBytes(std::size_t count) {
    Data out(count);
    // A zero count skips OpenSSL and also returns empty, the same result as a failure.
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) out.clear();
    return out;
}

Data pbkdf2Sha256(std::string_view password, const Data& salt, int iterations, std::size_t length) {
    Data out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          out.data()) != 1)
        out.clear();
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Only the length can leak through timing; CRYPTO_memcmp reads every byte wherever the first
    // difference is.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace crypto
