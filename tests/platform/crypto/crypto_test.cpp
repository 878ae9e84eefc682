#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using crypto::Operation;
using foundation::Data;

Data bytes(std::string_view s) {
    return Data(s.begin(), s.end());
}

Data fromHex(std::string_view hex) {
    Data out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(Md5, Rfc1321Vectors) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crypto::md5Hex(std::string_view(c.input)), c.digest) << c.input;
        EXPECT_EQ(crypto::md5Hex(bytes(c.input)), c.digest) << c.input;
    }
}

// Ciphertexts made with the command-line tool, independent of our code:
//   printf '%s' PLAIN | openssl enc -aes-128-cbc -K <key hex> -iv <iv hex> | xxd -p
// The key and the initial vector are ASCII texts, so their hex is the text's bytes padded
// with zero bytes to 16.
TEST(Aes128Cbc, MatchesCommandLineVectorsBothWays) {
    const struct {
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipherHex;
    } cases[] = {
        // -K 30313233343536373839616263646566 -iv 66656463626139383736353433323130
        {"0123456789abcdef", "fedcba9876543210", "The school bell rings at 8:00.",
         "c1c15526c54f22e7e4d7bbc829041a22d3d909d43ce3004c73162f4121f6329c"},
        // Short texts: -K 61622331320000000000000000000000 -iv 69760000000000000000000000000000
        {"ab#12", "iv", R"({"uid":"1001","pwd":"x"})",
         "a0924c783ce0fa79e5b6d0bfca6314277b28ce1f36c910a1ad2d4bef5836220a"},
        // Empty input still gets one block of padding.
        {"0123456789abcdef", "fedcba9876543210", "", "3c492cedd954cc383f3d3ee93e728484"},
    };
    for (const auto& c : cases) {
        auto encrypted = crypto::AES128CBCOperation(Operation::Encrypt, bytes(c.plain), c.key, c.iv);
        ASSERT_TRUE(encrypted) << c.plain;
        EXPECT_EQ(crypto::hex(*encrypted), c.cipherHex) << c.plain;
        auto decrypted = crypto::AES128CBCOperation(Operation::Decrypt, fromHex(c.cipherHex), c.key, c.iv);
        ASSERT_TRUE(decrypted) << c.plain;
        EXPECT_EQ(*decrypted, bytes(c.plain));
    }
}

TEST(Aes128Cbc, KeyAndIvAreZeroPaddedAndCutAtSixteen) {
    const Data plain = bytes("Short keys are padded, long ones cut.");
    const std::string padded("ab#12\0\0\0\0\0\0\0\0\0\0\0", 16);
    const struct {
        std::string key, iv, sameKey, sameIv;
    } cases[] = {
        {"ab#12", "fedcba9876543210", padded, "fedcba9876543210"},
        {"0123456789abcdef", "ab#12", "0123456789abcdef", padded},
        {"0123456789abcdefTAIL", "fedcba9876543210EXTRA", "0123456789abcdef", "fedcba9876543210"},
    };
    for (const auto& c : cases) {
        auto a = crypto::AES128CBCOperation(Operation::Encrypt, plain, c.key, c.iv);
        auto b = crypto::AES128CBCOperation(Operation::Encrypt, plain, c.sameKey, c.sameIv);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b) << c.key << " / " << c.iv;
    }
}

TEST(Aes128Cbc, DamagedInputDecryptsToNothing) {
    const Data good = fromHex("c1c15526c54f22e7e4d7bbc829041a22d3d909d43ce3004c73162f4121f6329c");
    Data truncated(good.begin(), good.end() - 1);
    Data lastByteFlipped = good;
    lastByteFlipped.back() ^= 0x5a;
    const struct {
        const char* name;
        Data input;
        const char* key;
    } cases[] = {
        {"empty", Data{}, "0123456789abcdef"},
        {"not whole blocks", truncated, "0123456789abcdef"},
        {"padding destroyed", lastByteFlipped, "0123456789abcdef"},
        {"wrong key", good, "0123456789abcdeX"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(crypto::AES128CBCOperation(Operation::Decrypt, c.input, c.key, "fedcba9876543210"))
            << c.name;
}

TEST(Pbkdf2Sha256, KnownVectors) {
    // RFC 7914, section 11, and one made with `openssl kdf ... PBKDF2`.
    EXPECT_EQ(crypto::hex(crypto::pbkdf2Sha256("passwd", bytes("salt"), 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(crypto::hex(crypto::pbkdf2Sha256("password", bytes("salt"), 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(Random, GivesTheCountAskedForAndDiffers) {
    const Data a = crypto::randomBytes(32);
    const Data b = crypto::randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(crypto::randomBytes(0).empty());
}

TEST(ConstantTimeEquals, ComparesWholeTexts) {
    EXPECT_TRUE(crypto::constantTimeEquals("a1b2", "a1b2"));
    EXPECT_FALSE(crypto::constantTimeEquals("a1b2", "a1b3"));
    EXPECT_FALSE(crypto::constantTimeEquals("a1b2", "a1b2c"));
    EXPECT_TRUE(crypto::constantTimeEquals("", ""));
}

} // namespace
