#include "common/widgets/ViewFrame.h"
#include "common/widgets/ViewHelpers.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <functional>
#include <gtest/gtest.h>

using namespace school;

namespace {

using ui::Rect;

TEST(ViewFrameTest, EachSetterChangesOnePartOnly) {
    const struct {
        const char* name;
        std::function<void(ui::View&)> change;
        Rect frame;
    } cases[] = {
        {"setX", [](ui::View& v) { ViewFrame::setX(v, 5); }, {5, 20, 30, 40}},
        {"setLeft", [](ui::View& v) { ViewFrame::setLeft(v, 5); }, {5, 20, 30, 40}},
        {"leftAdd", [](ui::View& v) { ViewFrame::leftAdd(v, 5); }, {15, 20, 30, 40}},
        {"setY", [](ui::View& v) { ViewFrame::setY(v, 6); }, {10, 6, 30, 40}},
        {"setTop", [](ui::View& v) { ViewFrame::setTop(v, 6); }, {10, 6, 30, 40}},
        {"topAdd", [](ui::View& v) { ViewFrame::topAdd(v, -6); }, {10, 14, 30, 40}},
        {"setRight", [](ui::View& v) { ViewFrame::setRight(v, 100); }, {70, 20, 30, 40}},
        {"setBottom", [](ui::View& v) { ViewFrame::setBottom(v, 100); }, {10, 60, 30, 40}},
        {"setWidth", [](ui::View& v) { ViewFrame::setWidth(v, 7); }, {10, 20, 7, 40}},
        {"setHeight", [](ui::View& v) { ViewFrame::setHeight(v, 8); }, {10, 20, 30, 8}},
        {"widthAdd", [](ui::View& v) { ViewFrame::widthAdd(v, 1); }, {10, 20, 31, 40}},
        {"heightAdd", [](ui::View& v) { ViewFrame::heightAdd(v, 2); }, {10, 20, 30, 42}},
        {"setOrigin",
         [](ui::View& v) {
             ViewFrame::setOrigin(v, {1, 2});
         },
         {1, 2, 30, 40}},
        {"setSize",
         [](ui::View& v) {
             ViewFrame::setSize(v, {3, 4});
         },
         {10, 20, 3, 4}},
    };
    for (const auto& c : cases) {
        ui::View view(Rect(10, 20, 30, 40));
        c.change(view);
        EXPECT_EQ(view.frame(), c.frame) << c.name;
    }

    ui::View view(Rect(10, 20, 30, 40));
    EXPECT_EQ(ViewFrame::right(view), 40);
    EXPECT_EQ(ViewFrame::bottom(view), 60);
    EXPECT_EQ(ViewFrame::width(view), 30);
    EXPECT_EQ(ViewFrame::height(view), 40);
}

TEST(CellImage, RedrawnAtTheScreenScaleAndRoundWhenAsked) {
    ui::Screen::main().reset(); // scale 2
    ui::TableViewCell cell;
    ViewHelpers::cellImage(cell, graphics::Image::create(100, 50, 1.0, ui::Color::red()), {40, 40});
    auto image = cell.imageView()->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ui::Size{40, 40}));
    EXPECT_EQ(image->pixelWidth(), 80);
    EXPECT_EQ(cell.imageView()->cornerRadius(), 0);

    ViewHelpers::cellImageRoundSize(cell, {30, 30});
    EXPECT_EQ(cell.imageView()->image()->size(), (ui::Size{30, 30}));
    EXPECT_EQ(cell.imageView()->cornerRadius(), 15);
    EXPECT_TRUE(cell.imageView()->clipsToBounds());
}

} // namespace
