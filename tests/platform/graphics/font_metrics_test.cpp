/*
 * Checks font measurement: metrics from the installed fonts must give plausible point values that
 * scale with size and weight, and the process-wide current metrics can be swapped and restored.
 * The first test ends early with its reason when freetype() yields nothing.
 */
#include "platform/graphics/FontMetrics.h"
#include "tests/support/prerequisite.h"

#include <gtest/gtest.h>

namespace graphics {
namespace {

TEST(FontMetricsTest, FreeTypeMeasuresTheInstalledFontInPoints) {
    const auto metrics = FontMetrics::freetype();
    // Ends the test here with the given reason when metrics is empty.
    SC_REQUIRE_PREREQUISITE(metrics, "no CJK font installed");
    const Font regular = Font::systemFont(16), big = Font::systemFont(32), bold = Font::boldSystemFont(16);

    EXPECT_DOUBLE_EQ(metrics->advance(U'中', regular), 16); // the font's ideographs are one em
    EXPECT_LT(metrics->advance(U'i', regular), metrics->advance(U'W', regular));
    // Advances scale linearly with point size: the 32-point width is twice the 16-point width.
    EXPECT_DOUBLE_EQ(metrics->advance(U'a', big), 2 * metrics->advance(U'a', regular));
    EXPECT_GT(metrics->advance(U'a', bold), metrics->advance(U'a', regular));
    EXPECT_EQ(metrics->advance(U'\n', regular), 0);
    EXPECT_EQ(metrics->advance(0x200B, regular), 0);  // zero width space
    EXPECT_GT(metrics->advance(0x1F600, regular), 0); // the emoji font's glyph, or the box drawn

    EXPECT_GT(metrics->ascent(regular), 10);
    EXPECT_GT(metrics->descent(regular), 0);
    EXPECT_GE(metrics->lineHeight(regular), 16);
    EXPECT_LE(metrics->lineHeight(regular), 24);
}

TEST(FontMetricsTest, CurrentCanBeReplacedAndRestored) {
    auto previous = FontMetrics::setCurrent(FontMetrics::fixed());
    EXPECT_EQ(&FontMetrics::current(), FontMetrics::fixed().get());
    // Passing nullptr restores the default, which is the freetype() metrics when they exist and
    // otherwise fixed(); each factory is expected to return the same object on every call.
    FontMetrics::setCurrent(nullptr); // back to the default
    const FontMetrics* expected =
        FontMetrics::freetype() ? FontMetrics::freetype().get() : FontMetrics::fixed().get();
    EXPECT_EQ(&FontMetrics::current(), expected);
    // Puts back whatever was current before the test so later tests see it.
    FontMetrics::setCurrent(previous);
}

} // namespace
} // namespace graphics
