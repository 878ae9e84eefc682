/*
 * Checks TextLayout against the fixed metrics table, so results do not depend on installed fonts:
 * greedy line breaking, truncation under a line limit, a height limit, mixed-font runs, and the
 * table's own advances. The fixture makes the fixed table current in SetUp and restores the
 * previous metrics in TearDown. Every test compares whole lines through lineTexts, which joins a
 * line's fragments.
 */
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

namespace graphics {
namespace {

// With the fixed table at 16 points: a line is 16 high, "a" and digits 8 wide, CJK 16,
// space 4, "…" 8.
class TextLayoutTest : public ::testing::Test {
protected:
    // setCurrent returns the replaced metrics, kept in m_previous so TearDown can put them back.
    void SetUp() override { m_previous = FontMetrics::setCurrent(FontMetrics::fixed()); }
    void TearDown() override { FontMetrics::setCurrent(m_previous); }
    const Font font = Font::systemFont(16);

    // Concatenates the text of each line's fragments; a line with no fragments becomes "", which
    // lets empty lines be compared.
    static std::vector<std::string> lineTexts(const TextLayoutResult& r) {
        std::vector<std::string> out;
        for (const auto& line : r.lines) {
            std::string text;
            for (const auto& f : line.fragments)
                text += f.text;
            out.push_back(text);
        }
        return out;
    }

private:
    std::shared_ptr<const FontMetrics> m_previous;
};

// Each case checks the lines, the size, that nothing was truncated, and that boundingSize agrees.
// For example, "你好世界朋友" at width 40: two 16-wide ideographs make 32, a third would make 48, so
// three lines of 32 wide and 48 high.
TEST_F(TextLayoutTest, BreaksLinesGreedily) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        std::vector<std::string> lines;
        Size size;
    };
    // For the punctuation case, "你好，" would be 48 wide at 32, and a break before "，" would start a
    // line with it, so 好 moves down with the comma.
    const Case cases[] = {
        {"fits on one line", "Hello world", 1000, {"Hello world"}, {76, 16}},
        {"wraps at the space, which hangs", "world Hello", 50, {"world", "Hello"}, {38, 32}},
        {"CJK wraps between characters", "你好世界朋友", 40, {"你好", "世界", "朋友"}, {32, 48}},
        {"no line starts with closing punctuation", "你好，世界", 32, {"你", "好，", "世界"}, {32, 48}},
        {"mixed Latin and CJK", "ab你好", 40, {"ab你", "好"}, {32, 32}},
        {"a word wider than the line breaks inside", "abcdefgh", 20, {"ab", "cd", "ef", "gh"}, {16, 64}},
        {"a cluster wider than the line keeps its own line", "你好", 10, {"你", "好"}, {16, 32}},
        {"newline always breaks", "a\nb", 1000, {"a", "b"}, {8, 32}},
        {"CR LF is one break", "a\r\nb", 1000, {"a", "b"}, {8, 32}},
        {"a trailing newline starts an empty line", "a\n", 1000, {"a", ""}, {8, 32}},
        {"empty lines keep their height", "\n\n", 1000, {"", "", ""}, {0, 48}},
        {"empty text has no lines", "", 1000, {}, {0, 0}},
        {"combining mark stays with its letter",
         "e\u0301e\u0301e\u0301",
         16,
         {"e\u0301e\u0301", "e\u0301"},
         {16, 32}},
        {"zero width means unlimited", "Hello world", 0, {"Hello world"}, {76, 16}},
    };
    for (const auto& c : cases) {
        TextLayoutOptions options;
        options.maxWidth = c.width;
        const auto r = TextLayout::layout(c.text, font, options);
        EXPECT_EQ(lineTexts(r), c.lines) << c.name;
        EXPECT_EQ(r.size, c.size) << c.name;
        EXPECT_FALSE(r.truncated) << c.name;
        // The second size component is a height limit; 0 here leaves the height open, since every
        // case's full size comes back.
        EXPECT_EQ(TextLayout::boundingSize(c.text, font, {c.width, 0}), c.size) << c.name;
    }
}

// With "…" 8 wide, a 40-point line holds four 8-wide letters plus the mark: "abcd…" at the tail,
// "…efgh" at the head, "ab…gh" in the middle.
TEST_F(TextLayoutTest, TruncatesToTheLineLimit) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        int lines;
        LineBreakMode mode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"tail", "你好世界朋友", 40, 2, LineBreakMode::TruncateTail, {"你好", "世界…"}},
        {"tail of one line", "abcdefgh", 40, 1, LineBreakMode::TruncateTail, {"abcd…"}},
        {"tail drops the space before the mark", "abc defgh", 36, 1, LineBreakMode::TruncateTail, {"abc…"}},
        {"head", "abcdefgh", 40, 1, LineBreakMode::TruncateHead, {"…efgh"}},
        {"middle", "abcdefgh", 40, 1, LineBreakMode::TruncateMiddle, {"ab…gh"}},
        {"clip cuts whole clusters", "abcdefgh", 20, 1, LineBreakMode::Clip, {"ab"}},
        {"word wrap just stops", "ab cd ef", 20, 2, LineBreakMode::WordWrap, {"ab", "cd"}},
        {"a later paragraph is cut", "ab\ncd", 100, 1, LineBreakMode::TruncateTail, {"ab…"}},
    };
    for (const auto& c : cases) {
        TextLayoutOptions options;
        options.maxWidth = c.width;
        options.numberOfLines = c.lines;
        options.lineBreakMode = c.mode;
        const auto r = TextLayout::layout(c.text, font, options);
        EXPECT_EQ(lineTexts(r), c.expected) << c.name;
        EXPECT_TRUE(r.truncated) << c.name;
        // The height is always 16 per allowed line, which shows the text was cut at the limit.
        EXPECT_EQ(r.size.height, 16.0 * c.lines) << c.name;
        EXPECT_LE(r.size.width, c.width) << c.name;
    }
}

TEST_F(TextLayoutTest, HeightLimitDropsLinesThatDoNotFit) {
    // A 40-point height holds two 16-point lines; a third would need 48.
    EXPECT_EQ(TextLayout::boundingSize("a\nb\nc", font, {100, 40}), (Size{8, 32}));
    // At least one line, even in a box lower than a line.
    EXPECT_EQ(TextLayout::boundingSize("a\nb", font, {100, 5}), (Size{8, 16}));
}

TEST_F(TextLayoutTest, MixedRunsMakeFragmentsAndTheTallestFontSetsTheLine) {
    TextLayoutOptions options;
    // Four points are added between lines, so the second line starts at 32 + 4 = 36.
    options.lineSpacing = 4;
    const auto r = TextLayout::layout({{"ab", font, Color::red()},
                                       {"cd", Font::boldSystemFont(32), Color::blue()},
                                       {"\nx", font, Color::red()}},
                                      options);
    ASSERT_EQ(r.lines.size(), 2u);
    const auto& first = r.lines[0];
    ASSERT_EQ(first.fragments.size(), 2u);
    EXPECT_EQ(first.fragments[0].text, "ab");
    EXPECT_EQ(first.fragments[1].text, "cd");
    // The bold run starts after "ab", two letters of 8, and its two letters at 32 points are 16
    // each, 32 in all.
    EXPECT_EQ(first.fragments[1].x, 16);
    EXPECT_EQ(first.fragments[1].width, 32);
    EXPECT_EQ(first.fragments[1].color, Color::blue());
    EXPECT_EQ(first.height, 32);
    // The tallest font sets the line: at 32 points the descent is 0.2 em, so the baseline is 32 -
    // 6.4 = 25.6.
    EXPECT_EQ(first.baseline, 32 - 32 * 0.2);
    EXPECT_EQ(r.lines[1].top, 36);
    EXPECT_EQ(r.lines[1].height, 16);
    // Width is 16 + 32 = 48; height is 32 + 4 + 16 = 52.
    EXPECT_EQ(r.size, (Size{48, 52}));
}

TEST_F(TextLayoutTest, FixedTableAdvances) {
    const auto& m = *FontMetrics::fixed();
    struct Case {
        char32_t c;
        double em;
    };
    // Advances are fractions of an em and are the same in bold. A combining accent (0x301) and a
    // zero width joiner (0x200D) take no width.
    const Case cases[] = {{U' ', 0.25}, {U'i', 0.25},  {U'f', 0.375}, {U'a', 0.5}, {U'0', 0.5}, {U'A', 0.625},
                          {U'm', 0.75}, {U'M', 0.875}, {U'中', 1},    {U'，', 1},  {U'か', 1},  {U'한', 1},
                          {U'Ａ', 1},   {U'😀', 1},     {U'é', 0.5},   {U'…', 0.5}, {0x301, 0},  {0x200D, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(m.advance(c.c, Font::systemFont(16)), c.em * 16) << static_cast<unsigned>(c.c);
        EXPECT_EQ(m.advance(c.c, Font::boldSystemFont(16)), c.em * 16) << static_cast<unsigned>(c.c);
    }
    // In the fixed table a line is exactly as high as the font size.
    for (double size : {10.0, 13.0, 15.0, 17.0, 17.5, 21.0})
        EXPECT_EQ(m.lineHeight(Font::systemFont(size)), size) << size;
    // H 10, i 4, a blank 4 and two ideographs 32, so 50 at 16 points.
    EXPECT_EQ(TextLayout::width("Hi 你好", Font::systemFont(16)), 10 + 4 + 4 + 32);
}

} // namespace
} // namespace graphics
