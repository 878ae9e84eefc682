/*
 * Checks a grid view that places item cells in equal columns, growing downwards when it has no row
 * count and laid out in side-by-side pages of columns times rows when it has one. Each test builds
 * a grid inside a 320-point-wide parent, gives it items, lays the parent out, and then reads cell
 * centres, the content size, the page indicator, the separator lines or a cell's own layout.
 * Column and row counts take effect only at a reload, so tests that change them call reload() and
 * lay out again before checking.
 */
#include "apps/ZRKScrollGridItem.h"
#include "apps/ZRKScrollGridItemView.h"
#include "apps/ZRKScrollGridView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using school::ZRKScrollGridItem;
using school::ZRKScrollGridItemView;
using school::ZRKScrollGridView;

// Fixture owning the parent view that every grid is added to; the table test removes each grid
// before it builds the next, so the parent holds one grid per case.
class ScrollGridTest : public school::test::AppTest {
protected:
    // A grid of that many items, 80 wide icons, in a parent view, laid out once.
    std::shared_ptr<ZRKScrollGridView> makeGrid(int count, std::int64_t columns, std::int64_t rows,
                                                ui::Size itemSize, ui::Rect frame = {0, 100, 320, 300}) {
        // The default frame is 320 by 300 at y 100, so with 4 columns each column is 320 / 4 = 80
        // wide.
        auto grid = std::make_shared<ZRKScrollGridView>(frame);
        grid->setNumberHorizontal(columns);
        grid->setNumberVertical(rows);
        grid->setItemSize(itemSize);
        std::vector<std::shared_ptr<ZRKScrollGridItem>> items;
        // Each item gets the title 应用<i>, the id <i>, a square icon as wide as the cell and the
        // tag 100; the title test reads 应用0 back.
        for (int i = 0; i < count; ++i)
            items.push_back(ZRKScrollGridItem::itemWithTitle("应用" + std::to_string(i), std::to_string(i),
                                                             nullptr, {itemSize.width, itemSize.width}, 100,
                                                             false, false, ""));
        grid->setItems(std::move(items));
        parent->addSubview(grid);
        // Every position check in these tests comes after a layout pass like this one.
        parent->layoutIfNeeded();
        return grid;
    }
    // The index is not checked, so i must be below the cell count; the table test asserts that
    // count before it calls this.
    ui::Point centre(const ZRKScrollGridView& grid, std::size_t i) {
        return (*grid.arrayOfItemViews())[i]->center();
    }

    // A phone-sized parent, 320 wide, so grids of the default frame fill its width.
    std::shared_ptr<ui::View> parent = ui::View::create({0, 0, 320, 568});
};

TEST_F(ScrollGridTest, CellsAreCentredInEqualColumnsAndTheContentFitsTheirRows) {
    struct Case {
        const char* name;
        int count;
        std::int64_t columns, rows;
        ui::Size itemSize;
        ui::EdgeInsets inset;
        double spaceVertical;
        std::size_t index;
        ui::Point centre;
        ui::Size content;
    };
    // For 9 items in 4 columns, index 5 sits in row 1, column 1, so its centre is (80 + 40, 96 +
    // 48) = (120, 144). Three rows make 288, and the content height is 308 = 288 + 20. With insets
    // of top 10, left 20 and right 20 and a row gap of 5, the columns shrink to 280 / 4 = 70,
    // which gives (20 + 70 + 35, 10 + 96 + 5 + 48) = (125, 159).
    const Case cases[] = {
        {"9 in 4 columns", 9, 4, 0, {80, 96}, {}, 0, 5, {120, 144}, {320, 308}},
        {"1 in 4 columns", 1, 4, 0, {80, 96}, {}, 0, 0, {40, 48}, {320, 116}},
        {"21 in 5 columns", 21, 5, 0, {64, 80}, {}, 0, 20, {32, 360}, {320, 420}},
        {"insets and row gaps",
         9,
         4,
         0,
         {80, 96},
         {10, 20, 0, 20},
         5,
         5,
         {125, 159},
         {320, 10 + 288 + 10 + 20}},
        {"paged: the second page", 10, 4, 2, {80, 96}, {}, 0, 8, {360, 48}, {640, 0}},
        {"paged: 21 in 5 by 2", 21, 5, 2, {64, 80}, {}, 0, 20, {640 + 32, 40}, {960, 0}},
    };
    // Paged cases hold columns times rows cells per page. For 10 items in 4 by 2, a page holds 8,
    // so index 8 starts the second page at x = 320 + 40. Two pages make the content 640 wide and 0
    // tall. For 21 items in 5 by 2 there are three pages, 960 wide.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = std::make_shared<ZRKScrollGridView>(ui::Rect{0, 100, 320, 300});
        grid->setNumberHorizontal(c.columns);
        grid->setNumberVertical(c.rows);
        grid->setItemSize(c.itemSize);
        grid->setInset(c.inset);
        grid->setSpaceVertical(c.spaceVertical);
        grid->setSpaceHorizontal(37); // changes nothing
        std::vector<std::shared_ptr<ZRKScrollGridItem>> items;
        for (int i = 0; i < c.count; ++i)
            items.push_back(std::make_shared<ZRKScrollGridItem>());
        grid->setItems(std::move(items));
        parent->addSubview(grid);
        parent->layoutIfNeeded();
        // The count is asserted first because the next lines index into the cell array.
        ASSERT_EQ(grid->arrayOfItemViews()->size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(centre(*grid, c.index), c.centre);
        // The grid's own computation of a position must agree with where layout put the cell.
        EXPECT_EQ(grid->pointInGridWithIndex(static_cast<std::int64_t>(c.index)), c.centre);
        // Each cell carries its index in the item list.
        EXPECT_EQ((*grid->arrayOfItemViews())[c.index]->index(), static_cast<std::int64_t>(c.index));
        EXPECT_EQ(grid->contentSize(), c.content);
        // This keeps the next case from laying out beside this grid in the shared parent.
        grid->removeFromSuperview();
    }
}

TEST_F(ScrollGridTest, EmptyOrColumnlessGridsLeaveTheContentSizeAlone) {
    auto empty = makeGrid(0, 4, 0, {80, 96});
    EXPECT_TRUE(empty->arrayOfItemViews()->empty());
    // With no items the content size is never set and stays zero.
    EXPECT_EQ(empty->contentSize(), (ui::Size{0, 0}));
    EXPECT_TRUE(empty->separatorLines(320).empty());

    // Without columns the grid has no mode: the cells exist, all on the origin, and nothing
    // divides by the zero count.
    auto columnless = makeGrid(3, 0, 2, {80, 96});
    // A column count of zero gives no layout mode, even though a row count is set.
    EXPECT_EQ(columnless->orientation(), ZRKScrollGridView::None);
    ASSERT_EQ(columnless->arrayOfItemViews()->size(), 3u);
    // Cells are still created for all three items, but layout leaves them at the origin.
    EXPECT_EQ(centre(*columnless, 2), (ui::Point{0, 0}));
    EXPECT_EQ(columnless->contentSize(), (ui::Size{0, 0}));
    // Two rows would ask for pages, yet without columns no page indicator is made.
    EXPECT_FALSE(columnless->pageControl());
    EXPECT_TRUE(columnless->separatorLines(320).empty());
}

TEST_F(ScrollGridTest, PagedGridsShowTheirPagesUnderTheGridInTheSuperview) {
    auto grid = makeGrid(10, 4, 2, {80, 96});
    auto dots = grid->pageControl();
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->superview(), parent.get());
    EXPECT_EQ(dots->numberOfPages(), 2);
    // The indicator covers the grid's bottom 40 points in the superview's coordinates: y = 100 +
    // 300 - 40 = 360, across the full 320 width.
    EXPECT_EQ(dots->frame(), (ui::Rect{0, 100 + 300 - 40, 320, 40}));

    // A reload keeps the one indicator.
    grid->reload();
    // After the reload and a new layout the same indicator object must come back.
    parent->layoutIfNeeded();
    EXPECT_EQ(grid->pageControl(), dots);
    // The reload must not add a second indicator to the parent.
    EXPECT_EQ(std::count(parent->subviews().begin(), parent->subviews().end(), dots), 1);
}

TEST_F(ScrollGridTest, TheScrollingModeDrawsALineBetweenEveryRowAndColumn) {
    auto grid = makeGrid(9, 4, 0, {80, 96});
    const auto lines = grid->separatorLines(320);
    // 4 columns have 5 vertical edges and 3 rows of 9 items have 4 horizontal edges; the vertical
    // lines come first in the list.
    ASSERT_EQ(lines.size(), 5u + 4u); // five columns' edges, then four rows' edges
    // The outer vertical edges are moved 0.01 inwards and run the content height, 3 × 96 = 288.
    EXPECT_EQ(lines[0].from, (ui::Point{0.01, 0}));
    EXPECT_EQ(lines[0].to, (ui::Point{0.01, 288}));
    // The middle vertical line is the edge after two 80-point columns.
    EXPECT_EQ(lines[2].from.x, 160);
    EXPECT_EQ(lines[4].from.x, 320 - 0.01);
    EXPECT_EQ(lines[5].from, (ui::Point{0, 0}));
    EXPECT_EQ(lines[5].color, ui::Color::white());
    // The last horizontal line lies 0.09 below 288 and is light gray, while the first one is
    // white.
    EXPECT_EQ(lines[8].from, (ui::Point{0, 288.09}));
    EXPECT_EQ(lines[8].to, (ui::Point{320, 288.09}));
    EXPECT_EQ(lines[8].color, ui::Color::lightGray());

    // Setting a row count turns the grid into pages, and pages draw no separators.
    grid->setNumberVertical(2);
    grid->reload();
    parent->layoutIfNeeded();
    EXPECT_TRUE(grid->separatorLines(320).empty()) << "no lines between pages";
}

TEST_F(ScrollGridTest, TheItemSizeFollowsTheFirstCellAndAReloadTakesNewColumns) {
    auto grid = makeGrid(6, 4, 0, {80, 96});
    // Index 4 of 6 in 4 columns is row 1, column 0, so its centre is (40, 96 + 48).
    EXPECT_EQ(centre(*grid, 4), (ui::Point{40, 144}));
    // New numbers move nothing until the reload.
    grid->setNumberHorizontal(3);
    parent->layoutIfNeeded();
    // Changing the column count and laying out again leaves the cells where they were.
    EXPECT_EQ(centre(*grid, 4), (ui::Point{40, 144}));
    grid->setItemSize({100, 50});
    grid->reload();
    parent->layoutIfNeeded();
    EXPECT_EQ(grid->itemSize(), (ui::Size{100, 50}));
    // After the reload there are 3 columns of 320 / 3 and rows 50 tall. Index 4 is row 1, column
    // 1, so x = 320 / 3 × 1.5 = 160 and y = 50 + 25 = 75.
    EXPECT_EQ(centre(*grid, 4), (ui::Point{320.0 / 3 * 1.5, 75}));
    // The reload replaces the cells, so the grid holds only the 6 new ones.
    EXPECT_EQ(grid->subviews().size(), 6u) << "the old cells are gone";
}

TEST_F(ScrollGridTest, TheTitleOverlapsTheIconByTheScreenWidthAndASelectedIconGrows) {
    struct Case {
        double screenWidth;
        double overlap;
    };
    // The overlap between icon and title depends on the screen width: 25 points at 320 wide and
    // 30.875 at 414 wide.
    for (const Case& c : {Case{320, 25}, Case{414, 30.875}}) {
        SCOPED_TRACE(c.screenWidth);
        // The main screen's size is set before the grid is built, so the cell is laid out for that
        // width.
        ui::Screen::main().setSize({c.screenWidth, 736});
        auto grid = makeGrid(1, 4, 0, {80, 96});
        auto cell = (*grid->arrayOfItemViews())[0];
        cell->layoutIfNeeded();
        const ui::Rect button = cell->button()->frame();
        EXPECT_EQ(button, (ui::Rect{0, 0, 80, 80}));
        EXPECT_DOUBLE_EQ(button.maxY() - cell->titleView()->frame().y(), c.overlap);
        EXPECT_EQ(cell->titleView()->text(), "应用0");
        // At 320 wide the valid rect is 80 - 25 + 16 = 71 tall and centred in the 96-point cell,
        // at y = (96 - 71) / 2 = 12.5.
        EXPECT_EQ(cell->vaildRect(), (ui::Rect{0, (96 - (button.maxY() - c.overlap + 16)) / 2, 80,
                                               button.maxY() - c.overlap + 16}));

        cell->setSelected(true);
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        // A selected icon becomes 96 square around the 80-point icon's centre (40, 40), so its
        // origin moves to -8.
        EXPECT_EQ(cell->button()->frame(), (ui::Rect{40 - 48, 40 - 48, 96, 96}));
        grid->removeFromSuperview();
    }
}

TEST_F(ScrollGridTest, ATapReachesTheItemsTargetWhileTheTargetLives) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    auto grid = std::make_shared<ZRKScrollGridView>(ui::Rect{0, 100, 320, 300});
    grid->setNumberHorizontal(4);
    grid->setItemSize({80, 96});
    // The target is a plain shared int; only its lifetime matters, and after reset() the cell that
    // used it must do nothing when tapped.
    auto target = std::make_shared<int>(0);
    std::vector<std::string> tapped;
    std::vector<std::shared_ptr<ZRKScrollGridItem>> items;
    for (int i = 0; i < 3; ++i) {
        auto item = ZRKScrollGridItem::itemWithTitle("应用" + std::to_string(i), std::to_string(i), nullptr,
                                                     {80, 80}, 100, false, false, "");
        // Item 1 gets no target, so tapping it must reach no action.
        if (i != 1)
            item->setTarget(target,
                            [&tapped](ZRKScrollGridItem& pressed) { tapped.push_back(pressed.strID); });
        items.push_back(item);
    }
    grid->setItems(items);
    root->view()->addSubview(grid);
    ui::test::Driver driver(window);
    // The driver settles the window before any tap, so the cells exist and are laid out.
    driver.settle();

    auto cells = *grid->arrayOfItemViews();
    ASSERT_TRUE(driver.tap(cells[2]->button()));
    ASSERT_TRUE(driver.tap(cells[1]->button())); // no action: nothing
    // The tag is the value passed to itemWithTitle.
    EXPECT_EQ(cells[0]->button()->tag(), 100);
    target.reset();
    ASSERT_TRUE(driver.tap(cells[0]->button())); // its target is gone
    // Only item 2's action ran: item 1 had none, and item 0's target was already gone.
    EXPECT_EQ(tapped, std::vector<std::string>{"2"});
}

} // namespace
