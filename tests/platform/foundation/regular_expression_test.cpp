/*
 * Tests RegularExpression. Match and capture-group ranges are measured in UTF-16 units of UTF-8
 * input, and a group that took no part is falsy. Flags change case and newline matching, a bad
 * pattern fails to compile, and cached returns one shared object per pattern and options.
 */
#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

using text::Range;

// Each match's whole range, in the order matches returns them.
std::vector<Range> wholeRanges(const RegularExpression& re, std::string_view text) {
    std::vector<Range> out;
    for (const auto& m : re.matches(text))
        out.push_back(m.range());
    return out;
}

TEST(RegularExpressionTest, MatchesInUtf16UnitsWithTheirGroups) {
    auto re = RegularExpression::make(R"(\[em:(\d+):\](x)?)", RegularExpression::CaseInsensitive);
    ASSERT_TRUE(re);
    // "😀" is two units: the match after it starts at 3.
    const auto matches = re->matches(std::string_view("a😀[EM:12:]x [em:3:]"));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range(), (Range{3, 9}));
    EXPECT_EQ(matches[0].groups[1], (Range{7, 2}));
    EXPECT_EQ(matches[0].groups[2], (Range{11, 1}));
    EXPECT_EQ(matches[1].range(), (Range{13, 7}));
    EXPECT_FALSE(matches[1].groups[2]); // took no part

    EXPECT_TRUE(re->matches(std::string_view("")).empty());
}

TEST(RegularExpressionTest, OptionsAndPatternsThatDoNotCompile) {
    const auto exact = RegularExpression::make("a.b");
    const auto loose = RegularExpression::make("a.b", RegularExpression::CaseInsensitive |
                                                          RegularExpression::DotMatchesLineSeparators);
    // The exact pattern fails on "A\nb" because of both case and the newline, leaving only "a-b"
    // at 4; with both flags both spans match.
    EXPECT_EQ(wholeRanges(*exact, "A\nb a-b"), (std::vector<Range>{{4, 3}}));
    EXPECT_EQ(wholeRanges(*loose, "A\nb a-b"), (std::vector<Range>{{0, 3}, {4, 3}}));

    EXPECT_FALSE(RegularExpression::make("(unclosed"));
    EXPECT_FALSE(RegularExpression::cached("(unclosed"));
    // Compiled once: the same object each time for the same pattern and options.
    EXPECT_EQ(RegularExpression::cached("a.b"), RegularExpression::cached("a.b"));
    EXPECT_NE(RegularExpression::cached("a.b"),
              RegularExpression::cached("a.b", RegularExpression::CaseInsensitive));
}

} // namespace
} // namespace foundation
