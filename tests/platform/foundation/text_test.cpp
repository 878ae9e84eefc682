#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace foundation::text {
namespace {

// "a" (1 byte, 1 unit), "中" (3 bytes, 1 unit), "😀" (4 bytes, 2 units), "b".
const std::string kMixed = "a中😀b";

TEST(TextTest, Utf16Length) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文", 2},
        {"😀", 2},
        {kMixed, 5},
        {"e\xCC\x81", 2},    // e and a combining accent
        {"\xFF", 1},         // a stray byte is one replacement character
        {"\xE4\xB8", 1},     // a cut-off sequence too
        {"\xED\xA0\x80", 3}, // an encoded surrogate is three bad bytes
        {"\xF0\x9F\x98\x80\x80", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(TextTest, Utf16RangeToByteRange) {
    struct Case {
        Range utf16;
        Range bytes;
    };
    const Case cases[] = {
        {{0, 1}, {0, 1}},   {{1, 1}, {1, 3}},        {{2, 2}, {4, 4}},
        {{1, 3}, {1, 7}},   {{3, 1}, {4, 4}}, // starts inside the pair: widened to the whole emoji
        {{2, 1}, {4, 4}},                     // ends inside the pair: widened too
        {{4, 1}, {8, 1}},   {{4, 100}, {8, 1}},      {{5, 0}, {9, 0}},
        {{100, 5}, {9, 0}}, {{0, SIZE_MAX}, {0, 9}}, {{SIZE_MAX, SIZE_MAX}, {9, 0}},
        {{3, 0}, {4, 0}}, // a caret inside the pair moves before the emoji
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.utf16.location << "," << c.utf16.length);
        EXPECT_EQ(byteRange(kMixed, c.utf16), c.bytes);
    }
    EXPECT_EQ(substring(kMixed, {1, 3}), "中😀");
    EXPECT_EQ(substring(kMixed, {3, 1}), "😀");
    EXPECT_EQ(substring(kMixed, {7, 1}), "");
}

TEST(TextTest, ByteRangeToUtf16Range) {
    struct Case {
        Range bytes;
        Range utf16;
    };
    const Case cases[] = {
        {{1, 3}, {1, 1}}, {{2, 1}, {1, 1}},  {{5, 1}, {2, 2}},        {{0, 9}, {0, 5}},
        {{9, 0}, {5, 0}}, {{50, 1}, {5, 0}}, {{8, SIZE_MAX}, {4, 1}}, {{6, 0}, {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.location << "," << c.bytes.length);
        EXPECT_EQ(utf16Range(kMixed, c.bytes), c.utf16);
    }
}

TEST(TextTest, NoRangeSplitsACodePoint) {
    const std::string text = "x😀中\xFF"
                             "e\xCC\x81😀";
    std::vector<std::size_t> starts;
    for (CodePoint cp : CodePoints(text))
        starts.push_back(cp.offset);
    starts.push_back(text.size());
    const auto isBoundary = [&](std::size_t b) {
        return std::find(starts.begin(), starts.end(), b) != starts.end();
    };

    const std::size_t units = utf16Length(text);
    for (std::size_t loc = 0; loc <= units + 1; ++loc) {
        for (std::size_t len = 0; len <= units + 1 - loc; ++len) {
            const Range bytes = byteRange(text, {loc, len});
            ASSERT_TRUE(isBoundary(bytes.location) && isBoundary(bytes.end())) << loc << "," << len;
            // Back in UTF-16 the range covers at least what was asked, within the text; a
            // caret stays a caret.
            const Range back = utf16Range(text, bytes);
            EXPECT_LE(back.location, std::min(loc, units));
            EXPECT_LE(back.end(), units);
            if (len == 0)
                EXPECT_EQ(back.length, 0u);
            else
                EXPECT_GE(back.end(), std::min(loc + len, units));
        }
    }
}

TEST(TextTest, DecodesWellFormedAndIllFormedSequences) {
    struct Expect {
        char32_t value;
        std::size_t offset;
        std::size_t size;
        bool valid;
    };
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80\xC0\xAF\xE0\x80\xF4\x90\xF0\x9F\x98";
    const std::vector<Expect> expected = {
        {'a', 0, 1, true},
        {0xE9, 1, 2, true},
        {0x1F600, 3, 4, true},
        {kReplacementCharacter, 7, 1, false},  // overlong lead C0
        {kReplacementCharacter, 8, 1, false},  // lone continuation
        {kReplacementCharacter, 9, 1, false},  // E0 80 would be overlong: E0 alone
        {kReplacementCharacter, 10, 1, false}, // then the 80
        {kReplacementCharacter, 11, 1, false}, // F4 90 is past U+10FFFF
        {kReplacementCharacter, 12, 1, false},
        {kReplacementCharacter, 13, 3, false}, // a cut-off emoji is one replacement
    };
    std::vector<Expect> got;
    for (CodePoint cp : CodePoints(text))
        got.push_back({cp.value, cp.offset, cp.size, cp.valid});
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].value, expected[i].value);
        EXPECT_EQ(got[i].offset, expected[i].offset);
        EXPECT_EQ(got[i].size, expected[i].size);
        EXPECT_EQ(got[i].valid, expected[i].valid);
    }
    EXPECT_TRUE(isValidUtf8(kMixed));
    EXPECT_FALSE(isValidUtf8(text));
    EXPECT_EQ(decode(text, 100).size, 0u);
}

// The check skips ASCII a word at a time: a sequence wherever it falls against the words (and
// the text's end) is judged as the decoder judges it.
TEST(TextTest, ValidityDoesNotDependOnWhereASequenceFalls) {
    const std::pair<std::string, bool> sequences[] = {
        {"\xE4\xB8\xAD", true}, {"\xF0\x9F\x98\x80", true}, {"\xC3\xA9", true},          {"\x80", false},
        {"\xC3", false},        {"\xE4\xB8", false}, // cut short
        {"\xC0\xAF", false},    {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false}, {"\xFF", false},
    };
    for (const auto& [sequence, valid] : sequences) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::string after : {"", "x", "abcdefghijklmnop"}) {
                const std::string text = std::string(before, 'a') + sequence + after;
                EXPECT_EQ(isValidUtf8(text), valid) << before << " " << after.size();
                EXPECT_EQ(isValidUtf8(text + text), valid);
            }
        }
    }
}

TEST(TextTest, ConvertsBetweenUtf8AndUtf16) {
    EXPECT_EQ(toUtf16(kMixed), u"a中😀b");
    EXPECT_EQ(toUtf8(u"a中😀b"), kMixed);
    EXPECT_EQ(toUtf16("\xFF"
                      "a"),
              u"\uFFFDa");
    const std::u16string loneHigh = {0xD83D, u'x'};
    const std::u16string loneLow = {u'x', 0xDE00};
    EXPECT_EQ(toUtf8(loneHigh), "\xEF\xBF\xBDx");
    EXPECT_EQ(toUtf8(loneLow), "x\xEF\xBF\xBD");

    std::string out;
    for (char32_t cp : {U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'})
        appendUtf8(out, cp);
    EXPECT_EQ(toUtf16(out),
              (std::u16string{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF}));
    std::string bad;
    appendUtf8(bad, 0xD800);
    appendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextTest, GraphemeBoundaries) {
    struct Case {
        std::string text;
        std::vector<std::size_t> boundaries;
    };
    const Case cases[] = {
        {"", {0}},
        {"abc", {0, 1, 2, 3}},
        {"e\xCC\x81x", {0, 3, 4}},       // accent stays with its letter
        {"a🇨🇳中", {0, 1, 9, 12}},        // a flag is two code points, one character
        {"👨‍👩‍👧", {0, 18}}, // joined family
        {"👍🏽!", {0, 8, 9}},        // skin tone modifier
        {"\r\n", {0, 2}},
        {"\xFF\xFE", {0, 1, 2}}, // bad bytes are characters of their own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(graphemeBoundaries(c.text), c.boundaries);
        EXPECT_EQ(graphemeCount(c.text), c.boundaries.size() - 1);
    }
}

TEST(TextTest, TrimsWhiteSpaceAndLineEndsAtBothEndsOnly) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\u3000王 小明\n", "王 小明"},                 // inner blanks stay
        {"\u00A0\u2028x\u2029\u0085\u000B\u000C", "x"}, // every kind of end
        {"\u200Bx", "\u200Bx"},                         // a zero-width space is not white space
        {"#", "#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimWhitespaceAndNewlines(c.in), c.out) << c.in;
}

TEST(TextTest, LowersAsciiCapitalsOnly) {
    EXPECT_EQ(asciiLowercase("Image/JPEG; Charset=UTF-8"), "image/jpeg; charset=utf-8");
    // Letters beyond ASCII and the bytes next to A and Z keep theirs.
    EXPECT_EQ(asciiLowercase("@AZ[ ÉCOLE Ω"), "@az[ École Ω");
    EXPECT_EQ(asciiLowercase(""), "");
}

TEST(TextTest, RangesAsTextAndBack) {
    EXPECT_EQ(stringFromRange({3, 1}), "{3, 1}");
    EXPECT_EQ(stringFromRange({0, 0}), "{0, 0}");
    struct Case {
        const char* text;
        Range range;
    };
    for (const Case& c :
         {Case{"{3, 1}", {3, 1}}, Case{"{12,40}", {12, 40}}, Case{"7", {7, 0}}, Case{"", {0, 0}},
          Case{"{x, y}", {0, 0}}, Case{"{99999999999999999999999, 2}", {static_cast<std::size_t>(-1), 2}}})
        EXPECT_EQ(rangeFromString(c.text), c.range) << c.text;
}

} // namespace
} // namespace foundation::text
