// The circle's rich text matchers: emoticon tokens made into blanks with their names and
// places, then mobile numbers and web links found in the shown text.

#include "circle/CircleEmoticons.h"
#include "circle/ILRegularExpressionManager.h"

#include <gtest/gtest.h>

using namespace school;

namespace circle_test {
namespace {

// Each case runs the raw text through emotionText, then both matchers over the shown form. Number
// and link ranges are therefore positions in the shown text, with each token counted as one blank.
TEST(RichTextMatchingTest, TokensNumbersAndLinks) {
    struct Case {
        const char* name;
        std::string raw;
        std::string shown;
        std::vector<std::string> names;
        std::vector<TextRange> placeholders;
        MatchedItems mobiles;
        MatchedItems links;
    };
    // Positions count UTF-16 units, so "😀" is 2 wide and its blank sits at 2. The "+86" prefix is
    // left out of the match (start 3), but a "(86)" prefix is kept in it ({0, 15}). Numbers
    // starting 138, 159 and 185 match, while 148, 154, 166, 177 and 199 do not. Links match in any
    // case, "www" may be followed by any one character, and a link ends at a comma or a CJK
    // character.
    const Case cases[] = {
        {"the worked example", "a[em:12:]b[em:3:]", "a b ", {"12", "3"}, {{1, 1}, {3, 1}}, {}, {}},
        {"a token in capitals", "[EM:7:]好", " 好", {"7"}, {{0, 1}}, {}, {}},
        {"two adjacent tokens", "[em:1:][em:2:]", "  ", {"1", "2"}, {{0, 1}, {1, 1}}, {}, {}},
        {"a token after a character of two units", "😀[em:5:]", "😀 ", {"5"}, {{2, 1}}, {}, {}},
        {"other digits make a token whose name no picture has", "[em:١٢:]", " ", {"١٢"}, {{0, 1}}, {}, {}},
        {"a number after a token counts the token as one",
         "[em:1:]13812345678",
         " 13812345678",
         {"1"},
         {{0, 1}},
         {{"{1, 11}", "13812345678"}},
         {}},
        {"a number inside a run of digits",
         "0013812345678",
         "0013812345678",
         {},
         {},
         {{"{2, 11}", "13812345678"}},
         {}},
        {"+86 is not part of the number",
         "+8615912345678",
         "+8615912345678",
         {},
         {},
         {{"{3, 11}", "15912345678"}},
         {}},
        {"(86) is", "(86)18512345678", "(86)18512345678", {}, {}, {{"{0, 15}", "(86)18512345678"}}, {}},
        {"14, 154, 16, 17 and 19 are no mobile prefixes",
         "14812345678 15412345678 16612345678 17712345678 19912345678",
         "14812345678 15412345678 16612345678 17712345678 19912345678",
         {},
         {},
         {},
         {}},
        {"a link in capitals",
         "看HTTP://Example.COM/a?b=1 好",
         "看HTTP://Example.COM/a?b=1 好",
         {},
         {},
         {},
         {{"{1, 24}", "HTTP://Example.COM/a?b=1"}}},
        {"ftp",
         "ftp://files.school.cn",
         "ftp://files.school.cn",
         {},
         {},
         {},
         {{"{0, 21}", "ftp://files.school.cn"}}},
        {"www in capitals", "WWW.School.cn", "WWW.School.cn", {}, {}, {}, {{"{0, 13}", "WWW.School.cn"}}},
        {"www and any one character",
         "wwwxschool.cn",
         "wwwxschool.cn",
         {},
         {},
         {},
         {{"{0, 13}", "wwwxschool.cn"}}},
        {"a link ends at a comma",
         "见http://a.cn/x,好",
         "见http://a.cn/x,好",
         {},
         {},
         {},
         {{"{1, 13}", "http://a.cn/x"}}},
        {"a link ends at a Chinese character",
         "http://a.cn/x好",
         "http://a.cn/x好",
         {},
         {},
         {},
         {{"{0, 13}", "http://a.cn/x"}}},
        {"a link runs to the end of the text",
         "去www.school.com",
         "去www.school.com",
         {},
         {},
         {},
         {{"{1, 14}", "www.school.com"}}},
        {"plain text", "你好", "你好", {}, {}, {}, {}},
        {"empty text", "", "", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const EmotionText e = ILRegularExpressionManager::emotionText(c.raw);
        EXPECT_EQ(e.shown, c.shown) << c.name;
        EXPECT_EQ(e.names, c.names) << c.name;
        EXPECT_EQ(e.placeholders, c.placeholders) << c.name;
        // The matchers are given the shown text, not the raw one, so their ranges fit what the
        // view draws.
        EXPECT_EQ(ILRegularExpressionManager::matchMobileLink(e.shown), c.mobiles) << c.name;
        EXPECT_EQ(ILRegularExpressionManager::matchWebLink(e.shown), c.links) << c.name;
    }
    // "12" has a picture. "١٢", written in other digits, still names a token but has no picture.
    // "../12" ends in a known name yet yields no picture.
    EXPECT_TRUE(CircleEmoticons::has("12"));
    EXPECT_TRUE(CircleEmoticons::picture("12"));
    EXPECT_FALSE(CircleEmoticons::has("١٢"));
    EXPECT_FALSE(CircleEmoticons::picture("١٢"));
    EXPECT_FALSE(CircleEmoticons::picture("../12"));
}

TEST(RichTextMatchingTest, HelpersKeepToTheirRanges) {
    // Ranges out of order or past the end are left out rather than cut wrongly.
    EXPECT_EQ(replaceCharactersAtIndexes("abcdefg", {{5, 1}, {2, 1}, {10, 2}}, "#"), "abcde#g");
    // {1, 2} covers both UTF-16 units of the emoji, so the whole character is replaced.
    EXPECT_EQ(replaceCharactersAtIndexes("a😀b", {{1, 2}}, "--"), "a--b");
    EXPECT_EQ(replaceCharactersAtIndexes("abc", {}, "#"), "abc");

    EXPECT_EQ(offsetRangesInArrayBy({{0, 8}}, 1), std::vector<std::string>{"{0, 1}"});
    // Each range takes the new length and shifts by what the earlier ranges grew. {1, 1} becomes
    // {1, 3}, which gains 2, so {4, 2} becomes {6, 3}.
    EXPECT_EQ(offsetRangesInArrayBy({{1, 1}, {4, 2}}, 3), (std::vector<std::string>{"{1, 3}", "{6, 3}"}));

    // Capture group 1 of the emoticon pattern is the token's name, so each token contributes its
    // name in text order.
    EXPECT_EQ(itemsForPattern("[em:1:]x[em:22:]", ILRegularExpressionManager::kEmotionPattern, 1),
              (std::vector<std::string>{"1", "22"}));
    // A group that takes no part in a match gives an empty string: "a" matches through group 1,
    // leaving group 2 empty.
    EXPECT_EQ(itemsForPattern("ab", "(a)|(b)", 2), (std::vector<std::string>{"", "b"}));
    // Asking for a group the pattern does not have gives no result at all, rather than an empty
    // list.
    EXPECT_FALSE(itemsForPattern("[em:1:]", ILRegularExpressionManager::kEmotionPattern, 2));
    EXPECT_FALSE(itemsForPattern("x", "([", 0));
    EXPECT_FALSE(ILRegularExpressionManager::itemIndexesWithPattern("([", "x"));
    // A valid pattern with no match gives an empty list, while a malformed one gives no result.
    EXPECT_EQ(ILRegularExpressionManager::itemIndexesWithPattern("x", "abc"), std::vector<TextRange>{});
}

} // namespace
} // namespace circle_test
