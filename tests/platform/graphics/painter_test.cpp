/*
 * Checks what a Painter draws by reading its pixels back: fills and blending, alpha groups and
 * clips, nine-part stretched images, where text ink lands, emoji taken from a colour font, and PNG
 * output. Each test draws on a Painter of a given size in points, with an optional second argument
 * for device pixels per point. It then probes colours with pixelAt in points, or calls toImage and
 * scans device pixels. The two text tests make the freetype metrics current and put the previous
 * metrics back at their end. They are skipped when the fonts they need are not installed.
 */
#include "platform/graphics/FontFile.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "tests/support/prerequisite.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace graphics {
namespace {

// Compares every channel within 1.5/255, about one and a half steps of an 8-bit channel, so
// rounding and antialiasing at a probe do not fail the test; `what` labels each failure.
void expectColor(const Painter& p, Point at, const Color& expected, const std::string& what) {
    const Color c = p.pixelAt(at);
    constexpr double tolerance = 1.5 / 255;
    EXPECT_NEAR(c.r, expected.r, tolerance) << what;
    EXPECT_NEAR(c.g, expected.g, tolerance) << what;
    EXPECT_NEAR(c.b, expected.b, tolerance) << what;
    EXPECT_NEAR(c.a, expected.a, tolerance) << what;
}

TEST(PainterTest, FillsBlendsAndRoundsCorners) {
    // The 2 gives two device pixels per point, as the PNG test shows (10 points wide becomes 20
    // pixels).
    Painter p({100, 60}, 2);
    p.fillRect({0, 0, 100, 60}, Color::white());
    p.fillRect({10, 10, 20, 20}, Color::red());
    // Half-alpha blue over red gives (0.5, 0, 0.5) at (25,25), and over white gives (0.5, 0.5, 1)
    // at (35,35), as the probes below expect.
    p.fillRect({20, 20, 20, 20}, Color::blue().withAlpha(0.5));
    // The last argument rounds the corners with radius 10, so (50.5,10.5) lies outside the arc and
    // stays white, while (51,30) on the straight left edge is green.
    p.fillRect({50, 10, 40, 40}, Color::green(), 10);
    // The 2-wide border is drawn inside the rect: x 0.5 is black and x 10 is still white.
    p.strokeRect({0, 40, 20, 20}, Color::black(), 2);

    struct Probe {
        const char* what;
        Point at;
        Color color;
    };
    const Probe probes[] = {
        {"background", {5, 5}, Color::white()},
        {"opaque rect", {12, 12}, Color::red()},
        {"half blue over red", {25, 25}, {0.5, 0, 0.5, 1}},
        {"half blue over white", {35, 35}, {0.5, 0.5, 1, 1}},
        {"rounded rect inside", {70, 30}, Color::green()},
        {"rounded corner stays clear", {50.5, 10.5}, Color::white()},
        {"square corner of the same rect is filled", {51, 30}, Color::green()},
        {"border lies inside the rect", {0.5, 50}, Color::black()},
        {"inside the border", {10, 50}, Color::white()},
        {"right of the surface", {100, 5}, Color::clear()},
    };
    for (const auto& probe : probes)
        expectColor(p, probe.at, probe.color, probe.what);
}

// The alpha group is drawn first and composited once, so the two overlapping black rects give one
// shade, not a darker overlap.
TEST(PainterTest, AlphaGroupsCompositeOnceAndClipsRestore) {
    Painter p({60, 20});
    p.fillRect({0, 0, 60, 20}, Color::white());
    p.save();
    p.pushAlpha(0.5);
    // Two overlapping opaque rects at half alpha: the overlap is not darker.
    p.fillRect({0, 0, 20, 20}, Color::black());
    p.fillRect({10, 0, 20, 20}, Color::black());
    p.restore(); // closes the alpha group too
    expectColor(p, {5, 5}, Color::white(0.5), "group alpha");
    // Gets the same colour as (5,5) because the group is blended as a whole, not once per rect.
    expectColor(p, {15, 5}, Color::white(0.5), "overlap");

    p.save();
    p.clipToRect({40, 0, 10, 10});
    p.fillRect({30, 0, 30, 20}, Color::red());
    p.restore();
    // This rect lies outside the earlier clip, so blue here shows the clip ended with restore.
    p.fillRect({55, 15, 5, 5}, Color::blue());
    expectColor(p, {45, 5}, Color::red(), "inside the clip");
    expectColor(p, {35, 5}, Color::white(), "outside the clip");
    expectColor(p, {57, 17}, Color::blue(), "clip lifted by restore");

    // translate shifts later drawing by 30 points, so the rect at x 0..5 lands on 30..35 where
    // (32,17) is probed.
    p.translate(30, 0);
    p.pushAlpha(0);
    p.fillRect({0, 15, 5, 5}, Color::red());
    p.popAlpha();
    expectColor(p, {32, 17}, Color::white(), "alpha 0 draws nothing");
}

TEST(PainterTest, StretchableImageKeepsItsCaps) {
    // 3x3: a red ring around a blue centre.
    auto ring = Image::create(3, 3, 1, Color::red());
    // Index 4 is row 1, column 1 of the 3x3 pixels, the centre, which takes the one pixel of a 1x1
    // blue image.
    ring->mutableData()[4] = Image::create(1, 1, 1, Color::blue())->data()[0];

    Painter p({60, 30});
    p.drawImage(*ring, {0, 0, 30, 30});
    // With caps of one point on each side, only the middle stretches, so the ring stays one point
    // wide and blue already shows at x 33. Scaled whole, the ring grows to ten points and (3,3) is
    // red.
    p.drawImage(*ring->stretchable(1, 1), {30, 0, 30, 30});
    expectColor(p, {3, 3}, Color::red(), "scaled whole: the ring grows");
    EXPECT_GT(p.pixelAt({15, 15}).b, 0.8) << "scaled whole: centre";
    expectColor(p, {30.5, 0.5}, Color::red(), "caps: corner");
    expectColor(p, {33, 3}, Color::blue(), "caps: the ring stays one point");
    expectColor(p, {45, 0.5}, Color::red(), "caps: top edge");
    expectColor(p, {59.5, 29.5}, Color::red(), "caps: far corner");
}

// A stretched picture drawn at a position between pixels (a row of a table whose rows have
// fractional heights) shows no lighter lines where its nine parts meet.
TEST(PainterTest, StretchedPartsMeetWithoutSeams) {
    // A solid red image with 4-point caps, so any colour other than red inside the drawn rect can
    // only come from a gap between parts.
    auto solid = Image::create(10, 10, 1.0, Color::red())->stretchable(4, 4);
    Painter p({40, 30}, 2);
    p.fillRect({0, 0, 40, 30}, Color::white());
    // At scale 2 this covers device pixels 0.6..61.4 across and 0.6..41.4 down. The loop below
    // scans 2..59 and 2..39, which lie wholly inside, so green above 0.01 means white background
    // showed through a seam.
    p.drawImage(*solid, {0.3, 0.3, 30.4, 20.4});
    auto image = p.toImage();
    for (int y = 2; y < 40; ++y)
        for (int x = 2; x < 60; ++x) {
            const Color c = image->pixelAt(x, y);
            ASSERT_LT(c.g, 0.01) << "pixel " << x << "," << y;
        }
}

TEST(PainterTest, TextInkStaysInsideItsLayout) {
    // setCurrent returns the metrics it replaces, which are put back at the end of the test.
    auto previous = FontMetrics::setCurrent(FontMetrics::freetype());
    SC_REQUIRE_PREREQUISITE(FontMetrics::freetype(), "no CJK font installed");
    TextLayoutOptions options;
    // A 50-point width splits the four ideographs and "ab" into exactly two lines, as asserted
    // below.
    options.maxWidth = 50;
    const auto layout = TextLayout::layout("你好世界 ab", Font::systemFont(16), options);
    ASSERT_EQ(layout.lines.size(), 2u);

    Painter p({100, 60});
    p.drawText(layout, {10, 10});
    auto image = p.toImage();
    int inside = 0, outside = 0;
    const Rect box{10, 10, layout.size.width, layout.size.height};
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            if (image->pixelAt(x, y).a > 0) (box.contains({x + 0.5, y + 0.5}) ? inside : outside)++;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    FontMetrics::setCurrent(previous);
}

TEST(PainterTest, EmojiComeFromTheColourFontMeasuredAsDrawnAndTheCjkFontStaysFirst) {
    auto previous = FontMetrics::setCurrent(FontMetrics::freetype());
    SC_REQUIRE_PREREQUISITE(FontMetrics::freetype(), "no CJK font installed");
    const FontFile* file = FontFile::shared();
    SC_REQUIRE_PREREQUISITE(!file->fallbackPath().empty(), "no colour emoji font installed");
    EXPECT_FALSE(file->usesFallback(U'中')) << "a character both fonts have comes from the CJK font";
    EXPECT_FALSE(file->usesFallback(U'a'));
    EXPECT_TRUE(file->usesFallback(0x1F600));
    // A nonzero glyph index means the fallback font really holds a glyph for the emoji.
    EXPECT_NE(file->glyphIndex(0x1F600), 0u);

    // Black text: whatever ink is not grey came from the colour font, and all of it lies in
    // the measured box of the emoji (after the two ideographs), which it fills: the emoji's
    // advance leaves no gap after it ("谢谢老师😊    电话").
    const Font font = Font::systemFont(20);
    const auto layout = TextLayout::layout("你好\U0001F600", font, {});
    // The emoji starts after two ideographs, each assumed as wide as 你.
    const double emojiX = 10 + 2 * FontMetrics::current().advance(U'你', font);
    const double emojiEnd = 10 + layout.size.width;
    Painter p({120, 50});
    p.drawText(layout, {10, 10});
    auto image = p.toImage();
    int coloured = 0, colouredOutside = 0;
    double inkEnd = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const Color c = image->pixelAt(x, y);
            // Black text and its grey antialiasing have nearly equal channels. Skipping pixels
            // whose channel spread is under 0.2, or whose alpha is under half, leaves only
            // colour-font ink.
            if (c.a < 0.5 || std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.2) continue;
            ++coloured;
            inkEnd = std::max(inkEnd, x + 1.0);
            // Allows one point of slack on each side of the emoji's measured box.
            if (x + 0.5 < emojiX - 1 || x + 0.5 > emojiEnd + 1) ++colouredOutside;
        }
    EXPECT_GT(coloured, 50);
    EXPECT_EQ(colouredOutside, 0);
    // At 20 points the ink must reach within 4 points of the layout's right end, so the emoji's
    // advance leaves no visible gap.
    EXPECT_GT(inkEnd, emojiEnd - 0.2 * font.size)
        << "the emoji ends " << emojiEnd - inkEnd << " before its advance";
    FontMetrics::setCurrent(previous);
}

TEST(PainterTest, WritesAPngThatReadsBack) {
    Painter p({10, 8}, 2);
    p.fillRect({0, 0, 5, 8}, Color::red());
    // The process id in the name keeps concurrent test runs from sharing the file.
    const auto path =
        std::filesystem::temp_directory_path() / ("sc-painter-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(p.writePng(path.string()).ok());
    auto image = Image::fromFile(path.string());
    // The file is removed before the read is checked, so a failed read leaves nothing behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ((*image)->pixelWidth(), 20);
    EXPECT_EQ((*image)->pixelAt(2, 2), Color::red());
    // Only the left 5 of 10 points were filled, so pixel 15 of 20 is untouched and transparent.
    EXPECT_EQ((*image)->pixelAt(15, 2), Color::clear());
    EXPECT_FALSE(p.writePng("/nonexistent/dir/x.png").ok());
}

} // namespace
} // namespace graphics
