/*
 * Checks the base64 codec in both directions: encode takes text or bytes, and decode returns an
 * empty optional for malformed input. The RFC 4648 vectors and a round trip over every byte value
 * fix the standard alphabet and padding. Further cases fix which white space is skipped and which
 * shapes of padding and stray characters are refused. The long-text test repeats these rules
 * inside 132-character texts, so inputs many groups long are held to the same results as short
 * ones.
 */
#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>
#include <string>

namespace foundation {
namespace {

// Builds the expected decoded bytes from a text, one byte per character, so results compare as
// Data.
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
    // Each vector is checked both ways: encoding must give the encoded text exactly, padding
    // included, and decoding it must give the plain bytes back; SCOPED_TRACE names the vector in
    // any failure.
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64::encode(std::string_view(plain)), encoded);
        auto decoded = base64::decode(encoded);
        // ASSERT ends the test before an empty result would be dereferenced.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, bytesOf(plain));
    }
}

TEST(Base64Test, EveryByteRoundTrips) {
    Data all;
    // Fills the bytes 255 down to 0, so every byte value appears once.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    // Prefix lengths step by 37: 0, 37, 74, 111, 148, 185 and 222, whose remainders mod 3 are 0,
    // 1, 2, 0, 1, 2, 0, so no padding, two pads and one pad each round trip more than once; 259
    // passes 256 and ends the loop.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        const Data part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        auto back = base64::decode(base64::encode(part));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, part);
    }
    // The bytes 0xfb 0xff split into the six-bit values 62, 63 and 60 (two zero bits added),
    // giving "+", "/", "8" and one pad, the last two letters of the alphabet.
    EXPECT_EQ(base64::encode(Data{0xfb, 0xff}), "+/8=");
}

TEST(Base64Test, SkipsWhiteSpace) {
    // White space is dropped wherever it stands, even between the two pads, so the text reads as
    // "Zm9vYmFyZg==" and decodes to seven bytes.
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
    // Each case must fail; the text is streamed into the message to show which one did not.
    for (const char* text : cases)
        EXPECT_FALSE(base64::decode(text).has_value()) << text;
}

// Frames are long: most of a text goes through whole groups of four at once, and only what
// breaks a group (white space, padding, a stray byte) takes the careful way.
TEST(Base64Test, LongTextsDecodeAsTheShortOnesDo) {
    // 101 bytes from i*89+7 cut to a byte; 89 is odd, so the 101 values all differ and spread over
    // the alphabet.
    Data source;
    for (int i = 0; i < 101; ++i)
        source.push_back(static_cast<std::uint8_t>(i * 89 + 7));
    const auto firstBytes = [&](std::size_t n) {
        return Data(source.begin(), source.begin() + std::ptrdiff_t(n));
    };
    // 99 bytes are 33 groups of three, hence 132 characters; 101 bytes leave two over (one pad)
    // and 100 leave one (two pads).
    const std::string whole = base64::encode(firstBytes(99));    // 132 characters, no padding
    const std::string onePad = base64::encode(source);           // ends in "="
    const std::string twoPads = base64::encode(firstBytes(100)); // ends in "=="
    // These asserts guard the premise of the cases below: onePad ends in exactly one "=" and
    // twoPads in two.
    ASSERT_EQ(onePad.back(), '=');
    ASSERT_NE(onePad[onePad.size() - 2], '=');
    ASSERT_EQ(twoPads.substr(twoPads.size() - 2), "==");

    // Returns a copy of text with replaced characters at position at swapped for inserted; with
    // replaced at 0 it only inserts. Nested calls apply the innermost first, so the cases insert
    // from the highest position down and no insertion shifts a later one's place.
    const auto with = [](std::string text, std::size_t at, std::string_view inserted,
                         std::size_t replaced = 0) { return text.replace(at, replaced, inserted); };
    std::string mime = whole;
    // CRLF goes in after 76 characters; the next position, 154, is past the 134 characters the
    // text then holds, so it gets one line break.
    for (std::size_t at = 76; at < mime.size(); at += 78)
        mime.insert(at, "\r\n");

    // expected holds the decoded bytes, or nullopt where decoding must fail, so one EXPECT_EQ
    // checks both outcomes. Positions 40 to 43 are the four places of the eleventh group; the
    // space inserted at 40 pushes the "!" to 42.
    const struct {
        const char* name;
        std::string text;
        std::optional<Data> expected;
    } cases[] = {
        {"whole groups", whole, firstBytes(99)},
        {"one pad", onePad, source},
        {"two pads", twoPads, firstBytes(100)},
        {"white space inside groups", with(with(with(with(whole, 101, "\t"), 77, "\r\n"), 42, "\n"), 5, " "),
         firstBytes(99)},
        {"lines of 76", mime, firstBytes(99)},
        {"white space before and between the pads", with(with(twoPads, twoPads.size() - 1, " "), 130, "\n"),
         firstBytes(100)},
        {"white space at the end", whole + "\n", firstBytes(99)},
        {"a bad character first in a group", with(whole, 40, "!", 1), std::nullopt},
        {"a bad character second in a group", with(whole, 41, "-", 1), std::nullopt},
        {"a bad character third in a group", with(whole, 42, "\x80", 1), std::nullopt},
        {"a bad character last in a group", with(whole, 43, std::string_view("\0", 1), 1), std::nullopt},
        {"a bad character after white space", with(with(whole, 41, "!", 1), 40, " "), std::nullopt},
        {"a group padded in the middle", with(whole, 40, "AA==", 4), std::nullopt},
        {"padding alone in the middle", with(whole, 42, "=", 1), std::nullopt},
        {"a group cut short", whole.substr(0, whole.size() - 1), std::nullopt},
        {"a group past the padding", onePad + "AAAA", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64::decode(c.text), c.expected);
    }
}

} // namespace
} // namespace foundation
