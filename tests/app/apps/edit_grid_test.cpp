#include "apps/ZRKGridEditViewDelegate.h"
#include "apps/ZRKScorllGridEditItemView.h"
#include "apps/ZRKScrollGridEditView.h"
#include "apps/ZRKScrollGridItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using school::ZRKScorllGridEditItemView;
using school::ZRKScrollGridEditView;
using school::ZRKScrollGridItem;

// Hears the grid's edits as lines of text.
class EditRecorder : public school::ZRKGridEditViewDelegate {
public:
    bool gridViewShouldRemoveItem(ZRKScrollGridEditView&,
                                  const std::shared_ptr<ZRKScrollGridItem>& item) override {
        events.push_back("remove? " + item->title);
        return allowRemove;
    }
    void gridViewDidRemoveItem(ZRKScrollGridEditView&,
                               const std::shared_ptr<ZRKScrollGridItem>& item) override {
        events.push_back("removed " + item->title);
    }
    void gridViewDidInsertItem(ZRKScrollGridEditView&, const std::shared_ptr<ZRKScrollGridItem>& item,
                               const std::shared_ptr<ZRKScrollGridItem>& toItem) override {
        events.push_back("moved " + item->title + " to " + toItem->title);
    }
    bool allowRemove = true;
    std::vector<std::string> events;
};

class EditGridTest : public school::test::AppTest {
protected:
    void SetUp() override { ui::Screen::main().setSize({320, 568}); }
    void TearDown() override {
        driver.reset();
        window.reset();
    }

    // A grid of count items titled "0", "1", ... in 80-point square cells (60-point icons unless
    // given), below the bars of a phone screen; items are editable and removeable unless listed.
    void show(int count, std::set<int> fixed = {}, std::set<int> kept = {}, std::int64_t rowsPerPage = 0,
              ui::Size screen = {320, 568}, ui::Size icon = {60, 60}) {
        ui::Screen::main().setSize(screen);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        auto root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        const std::int64_t columns = screen.width > 320 ? 5 : 4;
        grid = std::make_shared<ZRKScrollGridEditView>(
            ui::Rect{0, 64, 80.0 * static_cast<double>(columns), 200});
        grid->setNumberHorizontal(columns);
        grid->setNumberVertical(rowsPerPage);
        grid->setItemSize({80, 80});
        std::vector<std::shared_ptr<ZRKScrollGridItem>> items;
        for (int i = 0; i < count; ++i)
            items.push_back(ZRKScrollGridItem::itemWithTitle(std::to_string(i), std::to_string(i), nullptr,
                                                             icon, i, !fixed.contains(i), !kept.contains(i),
                                                             ""));
        grid->setItems(items);
        grid->setDelegate(recorder);
        root->view()->addSubview(grid);
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    std::shared_ptr<ZRKScorllGridEditItemView> cell(std::size_t position) const {
        return grid->editItemViews().at(position);
    }
    // Grid content coordinates to the window's.
    ui::Point at(ui::Point p) const { return grid->convertPoint(p, nullptr); }
    static ui::Point centreOf(std::size_t index) {
        return {40 + 80.0 * static_cast<double>(index % 4), 40 + 80.0 * static_cast<double>(index / 4)};
    }
    void edit() {
        ASSERT_TRUE(driver->longPress(cell(0)));
        ASSERT_TRUE(grid->isEditing());
    }
    // A finger down at from, past the drag threshold, then at to (grid coordinates), held there.
    void dragTo(ui::Point from, ui::Point to) {
        window->touchDown(at(from));
        window->touchMove(at({from.x, from.y + 12}));
        window->touchMove(at(to));
        driver->settle();
    }
    void moveFinger(ui::Point to) {
        window->touchMove(at(to));
        driver->settle();
    }
    void lift(ui::Point to) {
        window->touchUp(at(to));
        driver->settle();
    }
    std::vector<std::string> itemTitles() const {
        std::vector<std::string> out;
        for (const auto& item : grid->items())
            out.push_back(item->title);
        return out;
    }
    std::vector<std::string> cellTitles() const {
        std::vector<std::string> out;
        for (const auto& c : grid->editItemViews())
            out.push_back(c->item()->title.empty() ? "_" : c->item()->title);
        return out;
    }
    // Where a cell is drawn now (a slide under way shifts it from its frame), in the grid.
    static ui::Point shownCentre(const ZRKScorllGridEditItemView& c) {
        const ui::Transform t = c.presentationTransform();
        return {c.center().x + t.translateX - c.transform().translateX,
                c.center().y + t.translateY - c.transform().translateY};
    }
    // Every cell's index is its position and it rests on that slot.
    void expectCellsInTheirSlots() const {
        const auto cells = grid->editItemViews();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i]->index(), static_cast<std::int64_t>(i)) << i;
            EXPECT_EQ(cells[i]->center(), grid->pointInGridWithIndex(static_cast<std::int64_t>(i))) << i;
            EXPECT_EQ(shownCentre(*cells[i]), cells[i]->center()) << i << " is drawn where it is";
        }
    }

    std::shared_ptr<EditRecorder> recorder = std::make_shared<EditRecorder>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ZRKScrollGridEditView> grid;
    std::unique_ptr<ui::test::Driver> driver;
};

TEST_F(EditGridTest, EmptyCellsFillTheLastRowAndNeverTakePartInEditMode) {
    struct Case {
        ui::Size screen;
        std::size_t cells;
    };
    for (const Case& c : {Case{{320, 568}, 8}, Case{{768, 1024}, 10}}) {
        SCOPED_TRACE(c.cells);
        // Item 1 cannot be removed, item 2 cannot be moved.
        show(6, {2}, {1}, 0, c.screen);
        ASSERT_EQ(grid->editItemViews().size(), c.cells);
        EXPECT_EQ(grid->items().size(), 6u);
        EXPECT_EQ(grid->itemSize(), (ui::Size{80, 80}));
        edit();
        for (std::size_t i = 0; i < c.cells; ++i) {
            SCOPED_TRACE(i);
            const bool editable = i < 6 && i != 2;
            EXPECT_EQ(cell(i)->isShaking(), editable);
            EXPECT_EQ(driver->isVisible(*cell(i)->buttonOfDelete()), editable && i != 1);
            EXPECT_FALSE(cell(i)->button()->isUserInteractionEnabled());
        }
        // Neither an empty cell nor an unmovable one is picked up or becomes a drop target.
        EXPECT_EQ(grid->hitItemWhenDragMoveWith(centreOf(7)), nullptr);
        ASSERT_TRUE(driver->tap(cell(c.cells - 1)));
        EXPECT_FALSE(grid->isEditing());
        for (const auto& edited : grid->editItemViews()) {
            EXPECT_FALSE(edited->isShaking());
            EXPECT_FALSE(driver->isVisible(*edited->buttonOfDelete()));
            EXPECT_TRUE(edited->button()->isUserInteractionEnabled());
            EXPECT_EQ(edited->gestureRecognizers().size(), 1u);
        }
        TearDown();
    }
}

TEST_F(EditGridTest, AShakingCellTurnsToAndFroUntilPickedUpAndATapPutsItBack) {
    show(6);
    edit();
    auto shaking = cell(3);
    shaking->removeShakeAnimation();
    shaking->showShakeAnimation();
    const double angles[] = {-0.03, 0, 0.03, 0, -0.03};
    for (double angle : angles) {
        EXPECT_NEAR(shaking->shakeAngle(), angle, 1e-9);
        driver->advance(0.05);
    }
    EXPECT_EQ(ui::View::animationsInFlight(), 0);

    // A tap on an editable cell picks it up (still, pale, a larger icon) and puts it back.
    ASSERT_TRUE(driver->tap(shaking));
    EXPECT_TRUE(shaking->isSelected());
    EXPECT_FALSE(shaking->isShaking());
    EXPECT_DOUBLE_EQ(shaking->alpha(), 0.6);
    EXPECT_DOUBLE_EQ(shaking->button()->frame().width(), 72);
    driver->advance(ZRKScrollGridEditView::kSettleDuration);
    EXPECT_FALSE(shaking->isSelected());
    EXPECT_TRUE(shaking->isShaking());
    EXPECT_DOUBLE_EQ(shaking->alpha(), 1.0);
    EXPECT_EQ(grid->selectedItemView(), nullptr);
    EXPECT_TRUE(grid->isEditing());
}

TEST_F(EditGridTest, ADraggedCellTakesTheTargetsSlotAndTheCellsBetweenMoveOver) {
    struct Case {
        std::size_t from, to;
        std::vector<std::string> cells;
        std::vector<std::string> items;
    };
    // Item 5 cannot be moved: it stays among the owner's items; the empty cells never are.
    const Case cases[] = {
        {1, 4, {"0", "2", "3", "4", "1", "5", "_", "_"}, {"0", "2", "3", "4", "1", "5"}},
        {4, 1, {"0", "4", "1", "2", "3", "5", "_", "_"}, {"0", "4", "1", "2", "3", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        recorder->events.clear();
        show(6, {5});
        edit();
        auto dragged = cell(c.from);
        dragTo(centreOf(c.from), centreOf(c.to));
        EXPECT_EQ(grid->selectedItemView(), dragged);
        EXPECT_EQ(dragged->center(), centreOf(c.to));
        EXPECT_EQ(cellTitles(), c.cells);
        EXPECT_EQ(itemTitles(), c.items);
        // A cell between takes its new slot at once and is drawn sliding there from its old one.
        auto between = grid->editItemViews()[2];
        const ui::Point oldSlot = centreOf(c.from < c.to ? 3 : 1);
        EXPECT_EQ(between->center(), centreOf(2));
        EXPECT_EQ(shownCentre(*between), oldSlot);
        driver->advance(ZRKScrollGridEditView::kMoveDuration / 2);
        EXPECT_EQ(shownCentre(*between),
                  (ui::Point{(oldSlot.x + centreOf(2).x) / 2, (oldSlot.y + centreOf(2).y) / 2}));
        // The owner hears of the move once the cells have slid.
        EXPECT_TRUE(recorder->events.empty());
        driver->advance(ZRKScrollGridEditView::kMoveDuration / 2);
        EXPECT_EQ(shownCentre(*between), centreOf(2));
        const std::string moved = "moved " + std::to_string(c.from) + " to " + std::to_string(c.to);
        EXPECT_EQ(recorder->events, std::vector<std::string>{moved});

        lift(centreOf(c.to));
        driver->advance(ZRKScrollGridEditView::kSettleDuration);
        EXPECT_EQ(grid->selectedItemView(), nullptr);
        EXPECT_FALSE(dragged->isSelected());
        EXPECT_TRUE(dragged->isShaking());
        expectCellsInTheirSlots();
        EXPECT_EQ(recorder->events.size(), 1u);
        TearDown();
    }
}

TEST_F(EditGridTest, HoldingACellNearTheTopScrollsTwoRowsAfterADelayOneStepPerMove) {
    // 21 items: 6 rows of 80 points (content 500) in a grid 200 high.
    show(21);
    edit();
    grid->setContentOffset({0, 280});
    driver->settle();
    // Between two columns, 20 points below the top edge: no drop target, an upward scroll.
    dragTo(centreOf(17), {80, 300});
    EXPECT_EQ(grid->delayScrollOrientation(), ZRKScrollGridEditView::Up);
    driver->advance(1.4);
    EXPECT_EQ(grid->contentOffset().y, 280);
    driver->advance(0.1 + ui::ScrollView::kSettleDuration);
    EXPECT_EQ(grid->contentOffset().y, 120);
    // A finger at rest scrolls no further.
    driver->advance(3);
    EXPECT_EQ(grid->contentOffset().y, 120);
    // The next move schedules the next step: fewer than 80 points would be left, so the top.
    moveFinger({80, 140});
    driver->advance(ZRKScrollGridEditView::kDelayScrollSeconds + ui::ScrollView::kSettleDuration);
    EXPECT_EQ(grid->contentOffset().y, 0);
    // Away from the edges the pending step is dropped.
    moveFinger({80, 100});
    EXPECT_EQ(grid->delayScrollOrientation(), ZRKScrollGridEditView::NoScroll);
    EXPECT_FALSE(grid->hasDelayScroll());
    lift({80, 100});
    driver->advance(ZRKScrollGridEditView::kSettleDuration);
    EXPECT_EQ(grid->selectedItemView(), nullptr);
    expectCellsInTheirSlots();
}

TEST_F(EditGridTest, APagedGridLetGoBetweenPagesSettlesOnTheNearerPage) {
    struct Case {
        double dragged;
        double settled;
    };
    for (const Case& c : {Case{1.6 * 320, 640}, Case{1.4 * 320, 320}}) {
        SCOPED_TRACE(c.dragged);
        // 4 by 2 per page, 24 cells: 3 pages. Item 0 cannot be moved, so a drag from it scrolls.
        show(21, {0}, {}, 2);
        edit();
        dragTo(centreOf(0), {40 - c.dragged, 40});
        EXPECT_EQ(grid->selectedItemView(), nullptr);
        EXPECT_DOUBLE_EQ(grid->contentOffset().x, c.dragged);
        lift({40 - c.dragged, 40});
        driver->advance(ui::ScrollView::kSettleDuration);
        EXPECT_DOUBLE_EQ(grid->contentOffset().x, c.settled);
        TearDown();
    }
}

TEST_F(EditGridTest, TheDeleteButtonRemovesTheCellUnlessTheDelegateKeepsIt) {
    struct Case {
        bool allow;
        std::vector<std::string> cells;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {false, {"0", "1", "2", "3", "4", "5", "_", "_"}, {"remove? 2"}},
        {true, {"0", "1", "3", "4", "5", "_", "_", "_"}, {"remove? 2", "removed 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allow);
        recorder->events.clear();
        recorder->allowRemove = c.allow;
        show(6);
        edit();
        auto removed = cell(2);
        auto next = cell(3);
        auto button = removed->buttonOfDelete();
        EXPECT_EQ(button->tag(), 2);
        ASSERT_TRUE(driver->tap(button));
        EXPECT_EQ(grid->selectedItemView(), nullptr) << "the delete sign picks nothing up";
        EXPECT_EQ(cellTitles(), c.cells);
        if (c.allow) {
            // The next cell slides into the gap.
            EXPECT_EQ(next->center(), centreOf(2));
            EXPECT_EQ(shownCentre(*next), centreOf(3));
        }
        driver->advance(ZRKScrollGridEditView::kSettleDuration);
        EXPECT_EQ(recorder->events, c.events);
        if (c.allow) {
            EXPECT_EQ(removed->superview(), nullptr);
            EXPECT_EQ(itemTitles(), (std::vector<std::string>{"0", "1", "3", "4", "5"}));
            expectCellsInTheirSlots();
            // A second press of the gone cell's button removes nothing more.
            grid->deleteButtonPressed(button);
            EXPECT_EQ(grid->editItemViews().size(), 8u);
        }
        TearDown();
    }
}

// Deletions keep the cells to whole rows: an empty cell closes a row a deletion opened, and
// empty cells past the last row that holds an item go.
TEST_F(EditGridTest, AfterDeletionsEmptyCellsFillTheLastRowAndNoMore) {
    struct Case {
        ui::Size screen;
        std::vector<std::string> afterOne;
        std::vector<std::string> afterTwo;
    };
    const Case cases[] = {
        {{320, 568}, {"0", "1", "3", "4", "5", "_", "_", "_"}, {"1", "3", "4", "5"}},
        {{768, 1024}, {"0", "1", "3", "4", "5"}, {"1", "3", "4", "5", "_"}},
    };
    // The grid shows its cells and no others; the empty ones take no part in edit mode.
    const auto expectCellsShownAsEdited = [this] {
        expectCellsInTheirSlots();
        const auto cells = grid->editItemViews();
        const auto& shown = grid->subviews();
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(),
                          [](const auto& v) { return dynamic_cast<ZRKScorllGridEditItemView*>(v.get()); }),
            static_cast<std::ptrdiff_t>(cells.size()));
        for (const auto& c : cells) {
            if (!c->item()->title.empty()) continue;
            EXPECT_FALSE(c->isShaking());
            EXPECT_FALSE(driver->isVisible(*c->buttonOfDelete()));
            EXPECT_FALSE(c->button()->isUserInteractionEnabled());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width);
        show(6, {}, {}, 0, c.screen);
        edit();
        ASSERT_TRUE(driver->tap(cell(2)->buttonOfDelete()));
        driver->advance(ZRKScrollGridEditView::kSettleDuration);
        EXPECT_EQ(cellTitles(), c.afterOne);
        expectCellsShownAsEdited();

        ASSERT_TRUE(driver->tap(cell(0)->buttonOfDelete()));
        driver->advance(ZRKScrollGridEditView::kSettleDuration);
        EXPECT_EQ(cellTitles(), c.afterTwo);
        EXPECT_EQ(itemTitles(), (std::vector<std::string>{"1", "3", "4", "5"}));
        expectCellsShownAsEdited();
        // One row of 80 and the margin below.
        EXPECT_EQ(grid->contentSize().height, 80 + 20);

        // Edit mode ends for the cells a deletion added as for the others.
        ASSERT_TRUE(driver->tap(grid));
        EXPECT_FALSE(grid->isEditing());
        for (const auto& rest : grid->editItemViews()) {
            EXPECT_TRUE(rest->button()->isUserInteractionEnabled());
            EXPECT_EQ(rest->gestureRecognizers().size(), 1u);
        }
        TearDown();
    }
}

// As the apps page has it: icons as large as their cells, whose delete sign a picked-up cell
// would move away from under the finger. Asking what a point shows picks nothing up; a tap
// on a delete sign removes its own cell and leaves no cell lifted.
TEST_F(EditGridTest, ADeleteSignRemovesItsOwnCellAndLiftsNone) {
    show(6, {}, {}, 0, {320, 568}, {80, 80});
    edit();
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(driver->isTappable(cell(i)->buttonOfDelete())) << i;
    EXPECT_EQ(grid->selectedItemView(), nullptr) << "a question is no touch";
    ASSERT_TRUE(driver->tap(cell(2)->buttonOfDelete()));
    driver->advance(ZRKScrollGridEditView::kSettleDuration);
    EXPECT_EQ(itemTitles(), (std::vector<std::string>{"0", "1", "3", "4", "5"}));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"remove? 2", "removed 2"}));
    for (const auto& rest : grid->editItemViews())
        EXPECT_FALSE(rest->isSelected()) << rest->item()->title;
    expectCellsInTheirSlots();
}

TEST_F(EditGridTest, InsertsOutsideTheGridAreRefusedAndAddedItemsGoAfterTheEmptyCells) {
    show(6);
    auto extra = [](const std::string& title) {
        return ZRKScrollGridItem::itemWithTitle(title, title, nullptr, {60, 60}, 0, true, true, "");
    };
    EXPECT_FALSE(grid->insertItem(extra("x"), -1));
    EXPECT_FALSE(grid->insertItem(extra("x"), 7));
    EXPECT_EQ(cellTitles(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "_", "_"}));

    EXPECT_TRUE(grid->insertItems({extra("a"), nullptr, extra("b")}, 1));
    grid->addItem(extra("z"));
    EXPECT_EQ(cellTitles(),
              (std::vector<std::string>{"0", "a", "b", "1", "2", "3", "4", "5", "_", "_", "z"}));
    EXPECT_EQ(itemTitles(), (std::vector<std::string>{"0", "a", "b", "1", "2", "3", "4", "5", "z"}));
    expectCellsInTheirSlots();
    // Eleven cells: three rows of 80 and the margin below.
    EXPECT_EQ(grid->contentSize().height, 3 * 80 + 20);
}

} // namespace
