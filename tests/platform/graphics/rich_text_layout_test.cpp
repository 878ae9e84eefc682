// The rich text layout: lines by word at a width, placeholders, the positions a touch
// and a selection ask for, and drawing in the colours of its ranges.

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/RichTextLayout.h"
#include "tests/support/prerequisite.h"

#include <gtest/gtest.h>

namespace graphics {
namespace {

using foundation::text::Range;

// With the fixed table at 14 points: CJK 14 wide, "a" to "z" 7, a blank 3.5; ascent 11.2,
// descent 2.8. Placeholders are 19 wide, 15 up and 0 down.
class RichTextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = FontMetrics::setCurrent(FontMetrics::fixed()); }
    void TearDown() override { FontMetrics::setCurrent(m_previous); }

    static RichTextLayout make(std::string text, std::vector<std::size_t> boxes = {}) {
        std::vector<RichTextPlaceholder> placeholders;
        for (auto index : boxes)
            placeholders.push_back({index});
        return RichTextLayout(std::move(text), {}, std::move(placeholders));
    }

private:
    std::shared_ptr<const FontMetrics> m_previous;
};

TEST_F(RichTextLayoutTest, FillsLinesGreedilyByWord) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> boxes;
        double width;
        std::vector<Range> lines;
        std::vector<double> widths;
    };
    const Case cases[] = {
        {"CJK two to a line", "你好世界", {}, 30, {{0, 2}, {2, 2}}, {28, 28}},
        {"a word that does not fit starts the next line, the blank before it hanging",
         "ab cd",
         {},
         15,
         {{0, 3}, {3, 2}},
         {17.5, 14}},
        {"a number stays whole", "电话13812345678", {}, 100, {{0, 2}, {2, 11}}, {28, 77}},
        {"a word wider than the line is cut between clusters",
         "abcdxy",
         {},
         20,
         {{0, 2}, {2, 2}, {4, 2}},
         {14, 14, 14}},
        {"closing punctuation stays with what it closes", "你好。", {}, 28, {{0, 1}, {1, 2}}, {14, 28}},
        {"a blank at the end of a line stays on it", "ab cd", {}, 17.5, {{0, 3}, {3, 2}}, {17.5, 14}},
        {"\"\\n\" ends its line and belongs to it", "a\nb", {}, 100, {{0, 2}, {2, 1}}, {7, 7}},
        {"a text ending with \"\\n\" has no empty line after it", "a\n", {}, 100, {{0, 2}}, {7}},
        {"two line ends give an empty line between", "a\n\nb", {}, 100, {{0, 2}, {2, 1}, {3, 1}}, {7, 0, 7}},
        {"CR LF is one line end", "a\r\nb", {}, 100, {{0, 3}, {3, 1}}, {7, 7}},
        {"a cluster wider than the line keeps a line of its own", "你好", {}, 5, {{0, 1}, {1, 1}}, {14, 14}},
        {"a letter and its accent are one cluster", "e\u0301e\u0301", {}, 8, {{0, 2}, {2, 2}}, {7, 7}},
        {"a character beyond the BMP counts two units", "\U0001F600a", {}, 20, {{0, 2}, {2, 1}}, {14, 7}},
        {"placeholders take 19 in place of their blank", " a ", {0, 2}, 40, {{0, 2}, {2, 1}}, {26, 19}},
        {"empty text has no lines", "", {}, 100, {}, {}},
    };
    for (const auto& c : cases) {
        const auto layout = make(c.text, c.boxes);
        const auto& lines = layout.lines(c.width);
        std::vector<Range> ranges;
        std::vector<double> widths;
        for (const auto& line : lines) {
            ranges.push_back(line.range);
            widths.push_back(line.width);
        }
        EXPECT_EQ(ranges, c.lines) << c.name;
        EXPECT_EQ(widths, c.widths) << c.name;
    }
}

TEST_F(RichTextLayoutTest, LinesTakeTheMetricsOfWhatTheyHold) {
    // Text alone, a placeholder with text, a placeholder alone.
    const auto layout = make("你好 a ", {2, 4});
    const auto& lines = layout.lines(30);
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<Range> ranges{lines[0].range, lines[1].range, lines[2].range};
    EXPECT_EQ(ranges, (std::vector<Range>{{0, 2}, {2, 2}, {4, 1}}));
    EXPECT_DOUBLE_EQ(lines[0].ascent, 11.2);
    EXPECT_DOUBLE_EQ(lines[0].descent, 2.8);
    EXPECT_DOUBLE_EQ(lines[1].ascent, 15);
    EXPECT_DOUBLE_EQ(lines[1].descent, 2.8);
    EXPECT_DOUBLE_EQ(lines[2].ascent, 15);
    EXPECT_DOUBLE_EQ(lines[2].descent, 0);

    EXPECT_EQ(layout.baseline(0), 15);
    EXPECT_EQ(layout.baseline(3), 87);
    EXPECT_EQ(layout.lineTop(2), 48);
}

TEST_F(RichTextLayoutTest, MapsIndexesAndOffsetsWithinALine) {
    // Line 1 of "你a" + box + "b\n" at a wide width: 你 0..14, a 14..21, box 21..40, b 40..47.
    const auto layout = make("你a b\nc", {2});
    const auto& lines = layout.lines(100);
    ASSERT_EQ(lines.size(), 2u);
    const auto& line = lines[0];
    EXPECT_EQ(line.width, 47);
    struct Offset {
        std::size_t index;
        double x;
    };
    for (const Offset& o : std::vector<Offset>{{0, 0}, {1, 14}, {2, 21}, {3, 40}, {4, 47}, {5, 47}, {9, 47}})
        EXPECT_EQ(layout.offsetForIndex(line, o.index), o.x) << o.index;
    // Offsets of the second line count from its own start.
    EXPECT_EQ(layout.offsetForIndex(lines[1], 0), 0);
    EXPECT_EQ(layout.offsetForIndex(lines[1], 5), 0);
    EXPECT_EQ(layout.offsetForIndex(lines[1], 6), 7);

    struct Index {
        double x;
        std::size_t index;
    };
    // The nearest caret: before a character up to its middle, after it beyond; never after
    // the line end.
    for (const Index& i : std::vector<Index>{
             {-5, 0}, {6.9, 0}, {7, 1}, {17, 1}, {17.5, 2}, {30, 2}, {31, 3}, {44, 4}, {200, 4}})
        EXPECT_EQ(layout.indexForOffset(line, i.x), i.index) << i.x;
    EXPECT_EQ(layout.indexForOffset(lines[1], 200), 6u);

    const auto boxes = layout.placeholdersOf(line);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].placeholder, 0u);
    EXPECT_EQ(boxes[0].x, 21);
    EXPECT_TRUE(layout.placeholdersOf(lines[1]).empty());
}

TEST_F(RichTextLayoutTest, DrawsRangesInTheirColoursAndNothingForPlaceholders) {
    // Positions from the fixed table, glyphs from the installed font.
    SC_REQUIRE_PREREQUISITE(FontMetrics::freetype(), "no CJK font installed");
    // "中 中中": the first in black, a placeholder, then two in red on the second line.
    const auto layout = make("中 中中", {1});
    ASSERT_EQ(layout.lines(40).size(), 2u);
    Painter p({60, 60});
    p.fillRect({0, 0, 60, 60}, Color::white());
    layout.draw(p, {0, 0}, 40, Color::black(), {{{2, 2}, Color::red()}});
    auto image = p.toImage();
    const auto inkIn = [&](Rect box, bool red) {
        int n = 0;
        for (int y = static_cast<int>(box.minY()); y < box.maxY(); ++y)
            for (int x = static_cast<int>(box.minX()); x < box.maxX(); ++x) {
                const Color c = image->pixelAt(x, y);
                if (c.r + c.g + c.b > 2.5) continue;
                if (red == (c.r - c.g > 0.05)) ++n;
            }
        return n;
    };
    EXPECT_GT(inkIn({0, 0, 14, 24}, false), 5);                                 // 中 in black, first line
    EXPECT_EQ(inkIn({14, 0, 40, 24}, false) + inkIn({14, 0, 40, 24}, true), 0); // the box
    EXPECT_GT(inkIn({0, 24, 28, 24}, true), 5);                                 // 中中 in red, second line
    EXPECT_EQ(inkIn({0, 24, 28, 24}, false), 0);
}

} // namespace
} // namespace graphics
