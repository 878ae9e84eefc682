/*
 * Tests the local credential helpers: MD5 digests in capitals, AES with a key taken from a text,
 * the SecurityUtil wrappers keyed by the session pass phrase, and LocalKeyManager storing the
 * ssid, password, user name and user id in the user defaults file. The LocalCredentials fixture
 * writes the pass phrase into the current user's connection before each test. restartApp does the
 * same after a restart, so stored values are read back the way a new process would read them. The
 * stored file is also checked for plain text and for owner-only permissions.
 */
#include "common/security/DataEncryption.h"
#include "common/security/LocalKeyManager.h"
#include "common/security/Md5Encrypt.h"
#include "common/security/SecurityUtil.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace school;

namespace {

using foundation::Data;

// The fixture puts this into the session. It is longer than 32 bytes, so it also shows that only
// the key text's first 16 bytes count.
constexpr const char* kPassPhrase = "Tz8#kQ2!vLw9@pXr4$Nc7^Hd1&Jm6*Ys3(Bg5)Fq0-Wa+Ue=Ro_I";

// Copies the text's bytes, with no terminating zero.
Data bytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

TEST(Md5Encrypt, GivesTheStandardDigestsInCapitalsUpToTheFirstZeroByte) {
    // The "abc\0def" case is built with an explicit length of 7, yet its digest equals that of
    // "abc", so the input stops at the first zero byte.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {std::string("abc\0def", 7), "900150983CD24FB0D6963F7D28E17F72"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5Encrypt(c.text), c.digest) << c.text;
}

// Expected cipher texts made with a standard AES-128-ECB tool and the key bytes spelled out.
TEST(DataEncryption, KeyIsTheFirstSixteenBytesOfTheKeyTextZeroPadded) {
    // "abc" is zero-padded to 16 key bytes. The 16-character text is the start of the pass phrase,
    // so the two give the same cipher text.
    const struct {
        std::string key;
        const char* cipherHex;
    } cases[] = {
        {"abc", "86333419874712191037f29254a89038"},
        {"Tz8#kQ2!vLw9@pXr", "15bb45ad921035504daeb9701840aea4"},
        {kPassPhrase, "15bb45ad921035504daeb9701840aea4"}, // longer than 32 bytes
    };
    for (const auto& c : cases) {
        auto cipher = DataEncryption::AES256EncryptWithKey(bytes("school client"), c.key);
        ASSERT_TRUE(cipher) << c.key;
        EXPECT_EQ(crypto::hex(*cipher), c.cipherHex) << c.key;
        // Decrypting with the same key text restores the plain text.
        EXPECT_EQ(DataEncryption::AES256DecryptWithKey(*cipher, c.key), bytes("school client")) << c.key;
    }
    // A whole block of input gains a whole block of padding.
    EXPECT_EQ(DataEncryption::AES256EncryptWithKey(Data(16, 'x'), "abc")->size(), 32u);
    // 15 bytes are not a whole 16-byte block, so decryption fails.
    EXPECT_EQ(DataEncryption::AES256DecryptWithKey(Data(15, 'x'), "abc"), std::nullopt);
}

class LocalCredentials : public school::test::AppTest {
protected:
    // The SecurityUtil and LocalKeyManager helpers key on connection().Pi, so each test starts
    // with the pass phrase in place.
    void SetUp() override { Util::getCurrentUserInfo()->connection().Pi = kPassPhrase; }
    // A new process on the same device: the defaults are read from their file again.
    void restartApp() {
        // SetUp runs again so that the new session holds the pass phrase before stored values are
        // read.
        restart();
        SetUp();
    }
};

TEST_F(LocalCredentials, SecurityUtilCiphersWithThePassPhraseAndReadsBase64AsText) {
    auto cipher = SecurityUtil::encryptAESData("孙小明 password");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(SecurityUtil::decryptAESData(*cipher), "孙小明 password");
    // The cipher equals AES under the pass phrase's first 16 characters, which is the same key
    // DataEncryption derives.
    EXPECT_EQ(*cipher, *DataEncryption::AES256EncryptWithKey(bytes("孙小明 password"), "Tz8#kQ2!vLw9@pXr"));

    EXPECT_EQ(SecurityUtil::encodeBase64String("ssid:"), "c3NpZDo=");
    EXPECT_EQ(SecurityUtil::decodeBase64Data(bytes("c3NpZDo=")), "ssid:");
    // '*' is outside the Base64 alphabet, so decoding gives nothing.
    EXPECT_EQ(SecurityUtil::decodeBase64String("c3NpZDo*"), std::nullopt);
    EXPECT_EQ(SecurityUtil::decodeBase64String("/w=="), std::nullopt); // 0xFF is not UTF-8
    EXPECT_EQ(SecurityUtil::encryptMD5String("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(LocalCredentials, StoredEncipheredInAFileOnlyTheUserReadsAndClearingKeepsTheUserName) {
    ASSERT_TRUE(LocalKeyManager::saveSsidToLocal("8f3a1c77"));
    ASSERT_TRUE(LocalKeyManager::saveUserPwdToLocal("secret123"));
    ASSERT_TRUE(LocalKeyManager::saveUserNameToLocal("13800000000"));
    ASSERT_TRUE(LocalKeyManager::saveUserIdToLocal("100234"));

    // A new process reads the same file.
    restartApp();
    EXPECT_EQ(LocalKeyManager::getLocalSsid(), "8f3a1c77");
    EXPECT_EQ(LocalKeyManager::getLocalUserPwd(), "secret123");
    EXPECT_EQ(LocalKeyManager::getLocalUserName(), "13800000000");
    EXPECT_EQ(LocalKeyManager::getLocalUserId(), "100234");

    // The defaults file is read as raw text to check that no value is stored in the clear.
    const std::string path = foundation::UserDefaults::standard().path();
    auto file = foundation::FileManager::readTextFile(path);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->find("secret123"), std::string::npos);
    EXPECT_EQ(file->find("13800000000"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 0600 gives the owner read and write and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Clearing removes the ssid, password and id, but the user name survives the restart.
    ASSERT_TRUE(LocalKeyManager::clearLocalInfo());
    restartApp();
    EXPECT_EQ(LocalKeyManager::getLocalSsid(), std::nullopt);
    EXPECT_EQ(LocalKeyManager::getLocalUserPwd(), std::nullopt);
    EXPECT_EQ(LocalKeyManager::getLocalUserId(), std::nullopt);
    EXPECT_EQ(LocalKeyManager::getLocalUserName(), "13800000000");
}

TEST_F(LocalCredentials, ReadingNeedsTheSamePassPhraseAndSavingNeedsOne) {
    ASSERT_TRUE(LocalKeyManager::saveUserPwdToLocal("secret123"));
    // Under a different phrase the stored password no longer decrypts to the saved text.
    Util::getCurrentUserInfo()->connection().Pi = "another phrase of the long connection, 52 characters";
    EXPECT_NE(LocalKeyManager::getLocalUserPwd(), "secret123");

    Util::getCurrentUserInfo()->connection().Pi.clear();
    // With an empty pass phrase, saving is refused.
    EXPECT_FALSE(LocalKeyManager::saveUserPwdToLocal("secret456"));
    Util::getCurrentUserInfo()->connection().Pi = kPassPhrase;
    // The first value is still there, so the refused save left it untouched.
    EXPECT_EQ(LocalKeyManager::getLocalUserPwd(), "secret123");
}

} // namespace
