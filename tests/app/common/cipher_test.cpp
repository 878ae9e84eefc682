#include "common/longconn/DataAES.h"
#include "common/longconn/EncryptManager.h"
#include "common/longconn/StringMd5.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Json.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Data;
using foundation::Value;

// 52 printable characters, as the pass phrase of the long connection is.
constexpr const char* kPassPhrase = "Tz8#kQ2!vLw9@pXr4$Nc7^Hd1&Jm6*Ys3(Bg5)Fq0-Wa+Ue=Ro_I";
constexpr const char* kPassword = "secret123";

std::string textOf(const Data& data) {
    return std::string(data.begin(), data.end());
}

// The Base64 text between the marker byte and the end byte.
std::string frameBody(const Data& frame) {
    if (frame.size() < 2) return {};
    return std::string(frame.begin() + 1, frame.end() - 1);
}

class Cipher : public school::test::AppTest {
protected:
    void SetUp() override {
        user = Util::getCurrentUserInfo();
        user->connection().Pi = kPassPhrase;
        // The session keeps the digest of the password as typed.
        user->setPassword(md5HexDigest(kPassword));
    }

    std::shared_ptr<UserData> user;
};

TEST_F(Cipher, FrameMarkerAndSingleEndByteByMessageCode) {
    const struct {
        int code;
        std::uint8_t marker;
    } cases[] = {{444, 0xFF}, {200, 0xF0}, {201, 0xF0}, {202, 0xF0}};
    for (const auto& c : cases) {
        const Value envelope = Value::object({{"code", c.code}, {"ssid", "8f3a1c"}, {"data", "x"}});
        const Data frame = Util::encDataWithDic(envelope);
        ASSERT_GE(frame.size(), 3u) << c.code;
        EXPECT_EQ(frame.front(), c.marker) << c.code;
        EXPECT_EQ(frame.back(), 0x00) << c.code;
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x00), 1) << c.code;

        auto text = EncryptManager::decodeData(frameBody(frame));
        ASSERT_TRUE(text) << c.code;
        EXPECT_EQ(*text, *foundation::json::write(envelope, foundation::json::Style::Pretty)) << c.code;
    }
}

// Cipher texts made with the command-line tool from the same pass phrase and password, so
// that a fault in the key derivation (hex decoded to bytes, key and vector swapped, the
// password digested once) shows here and not only against the server.
TEST_F(Cipher, KeysMatchIndependentlyMadeCipherTexts) {
    //   K=$(printf %s "$PI" | openssl md5 -r); openssl enc -aes-128-cbc -K <K[0..15] as hex>
    //   -iv <K[16..31] as hex> | base64
    const Data frame = EncryptManager::encodeData(R"({"code" : 200})");
    EXPECT_EQ(frameBody(frame), "RBuY5qDQPKgC1ZBM0UFwmA==");
    EXPECT_EQ(textOf(EncryptManager::encodeDataToLocal(R"({"code" : 200})")), "RBuY5qDQPKgC1ZBM0UFwmA==");

    // The password key: the MD5 hex of the MD5 hex of the password as typed.
    const std::string payloadVector = "YHPYRwoSvQngTUXenab7nVFVenlJFQtDf1OwZsDIh9g=";
    EXPECT_EQ(textOf(EncryptManager::encodeDataWithPwd(R"({"msg" : "你好"})")), payloadVector);
    EXPECT_EQ(EncryptManager::decodeDataWithPwd(payloadVector).value_or("<none>"), R"({"msg" : "你好"})");
}

TEST_F(Cipher, RoundTripsWithEachKeyAndKeysDoNotMix) {
    const std::string text = "{\n  \"content\" : \"放学后 3:30 在校门口\",\n  \"destType\" : 1\n}";

    auto frame = EncryptManager::decodeData(frameBody(EncryptManager::encodeData(text)));
    auto local = EncryptManager::decodeData(EncryptManager::encodeDataToLocal(text));
    auto payload = EncryptManager::decodeDataWithPwd(EncryptManager::encodeDataWithPwd(text));
    EXPECT_EQ(frame.value_or("<none>"), text);
    EXPECT_EQ(local.value_or("<none>"), text);
    EXPECT_EQ(payload.value_or("<none>"), text);

    EXPECT_FALSE(EncryptManager::decodeData(EncryptManager::encodeDataWithPwd(text)));
    EXPECT_FALSE(EncryptManager::decodeDataWithPwd(EncryptManager::encodeDataToLocal(text)));

    // A new password (a password change, another user) makes old payloads unreadable.
    const Data old = EncryptManager::encodeDataWithPwd(text);
    user->setPassword("another-password");
    EXPECT_FALSE(EncryptManager::decodeDataWithPwd(old));
}

TEST_F(Cipher, UndecodableInputGivesNothing) {
    const std::string good = textOf(EncryptManager::encodeDataToLocal("hello"));
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"not Base64", "@@@@"},
        {"not whole blocks", "AAAA"},
        {"marker byte left on", "\xF0" + good},
        {"damaged last block", good.substr(0, good.size() - 4) + "AAA="},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(EncryptManager::decodeData(c.input)) << c.name;
        EXPECT_FALSE(EncryptManager::decodeDataWithPwd(c.input)) << c.name;
    }
}

TEST_F(Cipher, PayloadForDataDecodesBackToTheDictionary) {
    const Value payload =
        Value::object({{"destId", 1002}, {"destType", 1}, {"content", "好的"}, {"hash", "ab"}});
    const std::string base64 = Util::encDataWithPswDic(payload);
    auto text = EncryptManager::decodeDataWithPwd(base64);
    ASSERT_TRUE(text);
    auto parsed = foundation::json::parse(*text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, payload);
}

TEST_F(Cipher, EncodeDataLineMasksTheSessionId) {
    user->setSsid("5b0e7c1d9a2f44e1");
    logLines.clear();
    (void)Util::encDataWithDic(Value::object({{"code", 444}, {"ssid", user->ssid()}}));
    const auto lines = logLines;

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Encode Data: {\n", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\"ssid\" : \"******\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("5b0e7c1d9a2f44e1"), std::string::npos);
}

TEST(Md5HexDigest, LowerCaseHexOfUtf8) {
    EXPECT_EQ(EncryptManager::encodeMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(EncryptManager::encodeMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(EncryptManager::encodeMD5("你好").size(), 32u);
}

TEST(DataAESHelpers, SecretVariantUsesTheDigestHalves) {
    const Data plain = {'h', 'i'};
    // md5("pass") = 1a1dc91c907325c69271ddf0c944bc72
    auto viaSecret = DataAES::AES128CBCEncryptWithSecret(plain, "pass");
    auto viaKey = DataAES::AES128CBCEncryptWithKey(plain, "1a1dc91c907325c6", "9271ddf0c944bc72");
    ASSERT_TRUE(viaSecret && viaKey);
    EXPECT_EQ(*viaSecret, *viaKey);
    auto back = DataAES::AES128CBCDecryptWithKey(*viaKey, "1a1dc91c907325c6", "9271ddf0c944bc72");
    EXPECT_EQ(back.value_or(Data{}), plain);
    EXPECT_FALSE(DataAES::AES128CBCDecryptWithKey(*viaKey, "1a1dc91c907325c6", "0000000000000000"));
}

} // namespace
