// Checks the key helpers against keys and DER made by the crypto library directly.
#include "common/security/KeyStore.h"
#include "common/security/RsaKey.h"
#include "common/security/SecKeyWrapper.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

using namespace school;

namespace {

using foundation::Data;

// Lets Pkey release keys made by the crypto library with EVP_PKEY_free when the pointer goes out
// of scope.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// EVP_RSA_gen returns null when generation fails, so the tests check the Pkey before they use it.
Pkey rsaKey(unsigned bits) {
    return Pkey(EVP_RSA_gen(bits));
}

// Takes over a buffer that an i2d call allocated: it copies length bytes into Data and then frees
// the library's buffer, so callers have nothing to release.
Data der(int length, unsigned char* bytes) {
    Data out(bytes, bytes + length);
    OPENSSL_free(bytes);
    return out;
}
Data subjectPublicKeyInfo(EVP_PKEY* key) {
    unsigned char* out = nullptr;
    const int length = i2d_PUBKEY(key, &out);
    return der(length, out);
}
// For an RSA key this gives the bare PKCS#1 RSAPublicKey. These are the bytes that stripping the
// SubjectPublicKeyInfo header is expected to leave.
Data pkcs1Public(EVP_PKEY* key) {
    unsigned char* out = nullptr;
    const int length = i2d_PublicKey(key, &out);
    return der(length, out);
}
// For an RSA key this gives the PKCS#1 RSAPrivateKey that RsaKey::fromPrivateKeyBits reads.
Data pkcs1Private(EVP_PKEY* key) {
    unsigned char* out = nullptr;
    const int length = i2d_PrivateKey(key, &out);
    return der(length, out);
}

// Copies length bytes starting at from. The caller keeps from + length within data.size(), because
// nothing here checks it.
Data slice(const Data& data, std::size_t from, std::size_t length) {
    return Data(data.begin() + static_cast<std::ptrdiff_t>(from),
                data.begin() + static_cast<std::ptrdiff_t>(from + length));
}

class ServerKeys : public school::test::AppTest {};

TEST_F(ServerKeys, StripPublicKeyHeaderGivesThePkcs1KeyForShortAndLongLengthForms) {
    // A 512-bit key's SubjectPublicKeyInfo fits one-byte DER lengths. The 1024-bit and 2048-bit
    // keys need the two-byte and three-byte long forms, so both length forms are parsed.
    for (unsigned bits : {512u, 1024u, 2048u}) {
        Pkey key = rsaKey(bits);
        ASSERT_TRUE(key);
        EXPECT_EQ(SecKeyWrapper::stripPublicKeyHeader(subjectPublicKeyInfo(key.get())),
                  pkcs1Public(key.get()))
            << bits;
    }
}

TEST_F(ServerKeys, StripPublicKeyHeaderRefusesWhatIsNotAnRsaSubjectPublicKey) {
    Pkey rsa = rsaKey(1024);
    const Data good = subjectPublicKeyInfo(rsa.get());
    // A P-256 key gives a well-formed SubjectPublicKeyInfo whose algorithm is not RSA.
    Pkey ec(EVP_EC_gen("P-256"));
    ASSERT_TRUE(ec);

    Data notSequence = good;
    // 0x31 is the DER SET tag, put where the SEQUENCE tag 0x30 belongs.
    notSequence[0] = 0x31;
    Data unusedBits = good;
    // The bit string's content is one unused-bits byte followed by the PKCS#1 key, and that key
    // ends the encoding. For this 1024-bit key, 162 - 140 - 1 = 21 picks out that byte.
    unusedBits[good.size() - pkcs1Public(rsa.get()).size() - 1] = 0x01;
    // For the 1024-bit key the algorithm identifier fills bytes 3 to 17. A cut at 12 bytes falls
    // inside it, and a cut at 18 bytes ends just before the bit string tag.
    const struct {
        const char* what;
        Data der;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x30}},
        {"not a sequence", notSequence},
        {"another algorithm", subjectPublicKeyInfo(ec.get())},
        {"cut inside the algorithm", slice(good, 0, 12)},
        {"cut before the bit string", slice(good, 0, 18)},
        {"bit string with unused bits", unusedBits},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecKeyWrapper::stripPublicKeyHeader(c.der), std::nullopt) << c.what;
}

// A 1024-bit key has 128-byte blocks, and padding takes 11 bytes of each. So 118 bytes go out as
// pieces of 117 and 1, which makes two blocks or 256 bytes.
TEST_F(ServerKeys, EncryptCutsInto117BytePiecesAndLeavesNoKeyBehind) {
    Pkey key = rsaKey(1024);
    auto privateKey = RsaKey::fromPrivateKeyBits(pkcs1Private(key.get()));
    ASSERT_TRUE(privateKey);
    // Filling with i * 7 gives the two pieces different contents, so a swapped or shifted piece
    // fails the check.
    Data data(118);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);

    auto out = SecKeyWrapper::encrypt(data, subjectPublicKeyInfo(key.get()));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 256u);
    EXPECT_EQ(privateKey->decryptBlock(slice(*out, 0, 128)), slice(data, 0, 117));
    EXPECT_EQ(privateKey->decryptBlock(slice(*out, 128, 128)), slice(data, 117, 1));
    // encrypt must not leave its working key in the KeyStore under the public key tag word.
    const std::string tag = SecKeyWrapper::kPublicKeyTagWord;
    EXPECT_FALSE(KeyStore::find(Data(tag.begin(), tag.end())).ok());

    // 117 bytes do not fit a 512-bit key's block.
    Pkey small = rsaKey(512);
    EXPECT_EQ(SecKeyWrapper::encrypt(data, subjectPublicKeyInfo(small.get())), std::nullopt);
    // An empty DER SEQUENCE holds no key, so encryption gives nothing.
    EXPECT_EQ(SecKeyWrapper::encrypt(data, {0x30, 0x00}), std::nullopt);
}

// addPublicKey takes either a Base64 SubjectPublicKeyInfo text or raw PKCS#1 bytes. The second
// call under "server" must replace the first, and the entry is found again by the tag's bytes.
TEST_F(ServerKeys, AddedKeyReplacesTheOneUnderItsTagAndIsFoundByItsReference) {
    Pkey first = rsaKey(1024);
    Pkey second = rsaKey(1024);
    auto added =
        SecKeyWrapper::addPublicKey("server", foundation::base64::encode(subjectPublicKeyInfo(first.get())));
    ASSERT_TRUE(added);
    // publicKeyBits gives the key with its SubjectPublicKeyInfo header stripped.
    EXPECT_EQ(added->publicKeyBits(), pkcs1Public(first.get()));

    ASSERT_TRUE(SecKeyWrapper::addPublicKey("server", pkcs1Public(second.get())));
    auto stored = KeyStore::find(Data{'s', 'e', 'r', 'v', 'e', 'r'});
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->keyData, pkcs1Public(second.get()));
    // The persistent reference stored with the entry leads back to the same key.
    EXPECT_EQ(SecKeyWrapper::getKeyRefWithPersistentKeyRef(stored->persistentRef)->publicKeyBits(),
              pkcs1Public(second.get()));

    // Bytes that are not a key and text that is not Base64 are both refused.
    EXPECT_FALSE(SecKeyWrapper::addPublicKey("server", Data{1, 2, 3}));
    EXPECT_FALSE(SecKeyWrapper::addPublicKey("server", std::string("not base64!")));
    SecKeyWrapper::removePublicKey("server");
    EXPECT_FALSE(KeyStore::find(Data{'s', 'e', 'r', 'v', 'e', 'r'}).ok());
}

// verifySignature checks the RSA public operation on the signature against the 20-byte SHA-1
// digest itself, with no digest information around it.
TEST_F(ServerKeys, SignatureIsCheckedOverTheBareSha1Digest) {
    Pkey key = rsaKey(1024);
    auto privateKey = RsaKey::fromPrivateKeyBits(pkcs1Private(key.get()));
    auto publicKey = RsaKey::fromPublicKeyBits(pkcs1Public(key.get()));
    const Data data{'n', 'o', 't', 'i', 'c', 'e'};

    const Data digest = SecKeyWrapper::getHashBytes(Data{'a', 'b', 'c'});
    EXPECT_EQ(foundation::base64::encode(digest), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="); // SHA-1 of "abc"

    // A private-key block over the bare digest is the signature form this check accepts.
    auto bare = privateKey->encryptBlock(SecKeyWrapper::getHashBytes(data));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(SecKeyWrapper::verifySignature(data, publicKey, *bare));
    EXPECT_FALSE(SecKeyWrapper::verifySignature(Data{'o', 't', 'h', 'e', 'r'}, publicKey, *bare));
    // The first 64 of the 128 signature bytes are not a whole block, so they are refused.
    EXPECT_FALSE(SecKeyWrapper::verifySignature(data, publicKey, slice(*bare, 0, 64)));

    // A standard signature wraps the digest in digest information: not what this checks.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    ASSERT_EQ(EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()), 1);
    Data wrapped(128);
    // length carries the buffer's capacity in and the signature's length out. A 1024-bit key signs
    // into 128 bytes.
    std::size_t length = wrapped.size();
    ASSERT_EQ(EVP_DigestSign(ctx.get(), wrapped.data(), &length, data.data(), data.size()), 1);
    EXPECT_FALSE(SecKeyWrapper::verifySignature(data, publicKey, wrapped));
}

} // namespace
