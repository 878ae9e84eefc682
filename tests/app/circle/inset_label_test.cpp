// The inset label: its natural size and where it draws its text.

#include "circle/UICustomizedLabel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "tests/support/app_test.h"
#include "tests/support/prerequisite.h"

#include <optional>

using namespace school;

namespace circle_test {
namespace {

using InsetLabelTest = school::test::AppTest;

// Builds a 14-point system-font label with the same margin on all four sides.
std::shared_ptr<UICustomizedLabel> label(const std::string& text, double inset) {
    auto l = UICustomizedLabel::create();
    l->setFont(graphics::Font::systemFont(14));
    l->setText(text);
    l->setEdgeInsets({inset, inset, inset, inset});
    return l;
}

// Width grows by twice the margin while height does not: 42 becomes 52 and 994 becomes 1004, with
// 14 and 28 unchanged.
TEST_F(InsetLabelTest, NaturalSizeIsTheTextsBoxWidenedByTheLeftMarginTwice) {
    // "你好ab" is 42 wide and 14 high at 14 points; 100 CJK characters wrap at 999 (71 a line).
    std::string hundred;
    // Builds 100 copies of one CJK character.
    for (int i = 0; i < 100; ++i)
        hundred += "好";
    struct Case {
        std::string text;
        double inset;
        ui::Size size;
    };
    for (const Case& c : {Case{"你好ab", 0, {42, 14}}, Case{"你好ab", 5, {52, 14}},
                          Case{hundred, 0, {994, 28}}, Case{hundred, 5, {1004, 28}}}) {
        auto l = label(c.text, c.inset);
        // The proposed 10 x 10 is smaller than every answer, so the proposal does not constrain
        // the result.
        EXPECT_EQ(l->sizeThatFits({10, 10}), c.size) << c.inset;
        // sizeToFit must set the frame to the same size sizeThatFits reports.
        l->sizeToFit();
        EXPECT_EQ(l->frame().size, c.size) << c.inset;
    }
}

TEST_F(InsetLabelTest, TextIsDrawnInsideTheMargins) {
    // Without a CJK font, no ink would be drawn, so the test is skipped.
    SC_REQUIRE_PREREQUISITE(graphics::FontMetrics::freetype(), "no CJK font installed");
    // The ink's top-left corner, drawn plain in its own box and with margins of 5.
    const auto inkCorner = [](const UICustomizedLabel& l) {
        // An 80 x 40 canvas, larger than both frames, so no ink is clipped.
        graphics::Painter p({80, 40});
        l.draw(p);
        auto image = p.toImage();
        std::optional<graphics::Point> corner;
        // Scans rows from the top. The first opaque pixel fixes y at the topmost ink row, and x
        // keeps the smallest column seen. Pixels at half alpha or less are ignored as edge blur.
        // It returns -1, -1 when there is no ink, which the ASSERT catches.
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixelAt(x, y).a > 0.5) {
                    if (!corner) corner = graphics::Point{double(x), double(y)};
                    corner->x = std::min(corner->x, double(x));
                }
        return corner.value_or(graphics::Point{-1, -1});
    };
    auto plain = label("你好", 0);
    // 28 x 14 is two 14-point characters with no margin. 38 x 24 adds 5 on every side.
    plain->setFrame({0, 0, 28, 14});
    auto inset = label("你好", 5);
    inset->setFrame({0, 0, 38, 24});
    const auto a = inkCorner(*plain), b = inkCorner(*inset);
    ASSERT_GE(a.x, 0);
    EXPECT_EQ(b.x, a.x + 5);
    EXPECT_EQ(b.y, a.y + 5);
}

} // namespace
} // namespace circle_test
