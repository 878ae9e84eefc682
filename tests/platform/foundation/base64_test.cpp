#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>
#include <string>

namespace foundation {
namespace {

Data bytesOf(std::string_view s) {
    return Data(s.begin(), s.end());
}

TEST(Base64Test, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64::encode(std::string_view(plain)), encoded);
        auto decoded = base64::decode(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, bytesOf(plain));
    }
}

TEST(Base64Test, EveryByteRoundTrips) {
    Data all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        const Data part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        auto back = base64::decode(base64::encode(part));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, part);
    }
    EXPECT_EQ(base64::encode(Data{0xfb, 0xff}), "+/8=");
}

TEST(Base64Test, SkipsWhiteSpace) {
    auto decoded = base64::decode(" Zm9v\nYmFy\r\n\tZg= =");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, bytesOf("foobarf"));
}

TEST(Base64Test, RejectsMalformedText) {
    const char* cases[] = {
        "Zm9v!",    // outside the alphabet
        "Zm9v-_==", // the URL-safe alphabet is another encoding
        "Zg=",      // not a whole group
        "Zg",       // padding left out
        "Zm9vY",    // stray character
        "Z===",     // too much padding
        "====",     // padding alone
        "=Zg=",     // padding first
        "Zm=v",     // padding inside a group
        "Zg==Zg==", // padding before the end
    };
    for (const char* text : cases)
        EXPECT_FALSE(base64::decode(text).has_value()) << text;
}

} // namespace
} // namespace foundation
