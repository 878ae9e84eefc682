/*
 * Drives TableView, ScrollView and CollectionView on the test clock through the Driver. It checks
 * three things: which rows they ask their data sources for, where they lay rows and supplementary
 * views out, and what they tell their delegates. Rows serves as both data source and delegate over
 * a model of "section-row" strings, recording every cell request in asked and every delegate
 * message in told. Its subclasses override single answers such as heights, header titles or
 * estimates. TableTest::use connects a model to the fixture's 440-point-tall table, adds it to the
 * window and settles, so each test starts with the first screen of rows already asked for.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <map>

using namespace ui;

namespace {

// Rows named "s-r", kept as the model the data source answers from. Records what the table
// asks and what the delegate is told.
struct Rows : TableViewDataSource, TableViewDelegate {
    // The model the table's counts come from. A row must leave this vector before the table is
    // told of its deletion, otherwise the counts disagree.
    std::vector<std::vector<std::string>> sections;
    // Rows without an entry answer nullopt and fall back to the table's default height, 44 in
    // these tests.
    std::map<IndexPath, double> heights;
    // Kept in call order, because tests compare exact sequences of requested paths.
    std::vector<IndexPath> asked;
    std::vector<std::string> told;
    int cellsMade = 0;
    bool editable = true;
    std::optional<std::string> deleteTitle;
    std::vector<std::string> index;
    // On commit: remove the row from the model and tell the table.
    bool deleteOnCommit = true;

    // Counts {2, 3} give section 0 the rows "0-0" and "0-1", and section 1 the rows "1-0", "1-1"
    // and "1-2".
    explicit Rows(std::vector<int> counts) {
        for (std::size_t s = 0; s < counts.size(); ++s) {
            sections.emplace_back();
            for (int r = 0; r < counts[s]; ++r)
                sections.back().push_back(std::to_string(s) + "-" + std::to_string(r));
        }
    }

    int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return int(sections[s].size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        asked.push_back(p);
        // A cell is made only when the table has none to hand back, so cellsMade bounds how many
        // cells ever existed.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
            ++cellsMade;
        }
        cell->textLabel()->setText(sections[p.section][p.row]);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        auto it = heights.find(p);
        if (it == heights.end()) return std::nullopt;
        return it->second;
    }
    // Only section 0 can be edited, and only while editable is set. The swipe tests rely on this
    // to refuse a swipe.
    bool canEditRowAtIndexPath(TableView&, const IndexPath& p) override { return editable && p.section == 0; }
    // The row's name is recorded before it is erased, so told names the row that was committed
    // rather than the one that moved up into its place.
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& p) override {
        told.push_back("commit " + sections[p.section][p.row] +
                       (style == TableViewCellEditingStyle::Delete ? " delete" : ""));
        // With deleteOnCommit off, neither the model nor the table changes, and the row stays
        // where it was.
        if (!deleteOnCommit) return;
        sections[p.section].erase(sections[p.section].begin() + p.row);
        table.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::None);
    }
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&,
                                                                                 const IndexPath&) override {
        // Stays nullopt unless a test sets it, which leaves the table's own title on the delete
        // button.
        return deleteTitle;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return index; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        told.push_back("select " + p.describe());
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        told.push_back("deselect " + p.describe());
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { told.push_back("endDecelerating"); }
};

struct TableTest : UiTest {
    test::Driver driver{window};
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 64, 320, 440));

    // The data source and delegate are set before the table joins the window. settle then runs the
    // layout that asks for the first visible rows. The model is returned so a test can make and
    // connect it in one line.
    std::shared_ptr<Rows> use(std::shared_ptr<Rows> rows) {
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        driver.settle();
        return rows;
    }
    // Both ends are included: rowsOf(0, 0, 9) holds ten paths.
    static std::vector<IndexPath> rowsOf(int section, int from, int to) {
        std::vector<IndexPath> out;
        for (int r = from; r <= to; ++r)
            out.push_back({section, r});
        return out;
    }
    // Texts follow visibleCells order, top row first. The tests read front() as the topmost
    // visible row.
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (auto& cell : table->visibleCells())
            out.push_back(cell->textLabel()->text());
        return out;
    }
};

} // namespace

TEST_F(TableTest, AsksForExactlyTheVisibleRowsAndReusesTheirCells) {
    auto rows = use(std::make_shared<Rows>(std::vector<int>{100}));
    // 440 points of 44-point rows: rows 0 to 9.
    EXPECT_EQ(rows->asked, rowsOf(0, 0, 9));
    EXPECT_EQ(table->contentSize().height, 4400);
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsOf(0, 0, 9));

    // The steps run in order, each starting from the previous offset, so `asked` lists only the
    // rows that newly came into view. At offset 22 the view covers 22 to 462, which reaches into
    // row 10 (440 to 484).
    struct Step {
        double offset;
        std::vector<IndexPath> asked;
        std::vector<IndexPath> visible;
    } steps[] = {
        {22, rowsOf(0, 10, 10), rowsOf(0, 0, 10)},   // half a row more at the bottom
        {44, {}, rowsOf(0, 1, 10)},                  // row 0 leaves, nothing new
        {440, rowsOf(0, 11, 19), rowsOf(0, 10, 19)}, // a page on
        {4400 - 440, rowsOf(0, 90, 99), rowsOf(0, 90, 99)},
    };
    for (auto& s : steps) {
        rows->asked.clear();
        table->setContentOffset({0, s.offset});
        driver.settle();
        EXPECT_EQ(rows->asked, s.asked) << "offset " << s.offset;
        EXPECT_EQ(table->indexPathsForVisibleRows(), s.visible) << "offset " << s.offset;
    }
    // At most eleven rows are visible at once (offset 22), so eleven cells are enough for the
    // whole scroll.
    EXPECT_LE(rows->cellsMade, 11) << "cells that scrolled away were handed out again";
    EXPECT_EQ(visibleTexts().front(), "0-90") << "a reused cell shows its new row";
    EXPECT_EQ(table->subviews().size(), table->visibleCells().size())
        << "cells that left are not kept in the table";
}

TEST_F(TableTest, SectionsHeadersFootersAndHeightsLayOutTopToBottom) {
    auto rows = std::make_shared<Rows>(std::vector<int>{2, 3});
    // Only row 1 of section 1 is 65 tall. These heights are copied into `grouped`, the model
    // actually shown.
    rows->heights[{1, 1}] = 65;
    struct Headers : Rows {
        using Rows::Rows;
        std::optional<double> heightForHeaderInSection(TableView&, int s) override {
            // Section 0 gets a 0.1-point header, which shifts its first row to 100.1, just below
            // the 100-point table header.
            return s == 0 ? 0.1 : 35;
        }
        std::optional<double> heightForFooterInSection(TableView&, int) override { return 17; }
        std::shared_ptr<View> viewForHeaderInSection(TableView&, int s) override {
            // Section 0 returns no view, so only section 1's header is a delegate label.
            if (s == 0) return nullptr;
            auto label = std::make_shared<Label>();
            label->setText("应用");
            return label;
        }
        // A view of the delegate's own keeps the frames it gives its label.
        std::shared_ptr<View> viewForFooterInSection(TableView&, int s) override {
            if (s == 0) return nullptr;
            auto footer = View::create({0, 0, 320, 17});
            footer->addSubview(Label::create({20, 1, 200, 15}));
            std::static_pointer_cast<Label>(footer->subviews().front())->setText("共三项");
            return footer;
        }
    };
    auto grouped = std::make_shared<Headers>(std::vector<int>{2, 3});
    grouped->heights = rows->heights;
    table = std::make_shared<TableView>(Rect(0, 0, 320, 568), TableViewStyle::Grouped);
    auto header = View::create({0, 0, 320, 100});
    table->setTableHeaderView(header);
    use(grouped);

    // header view 100; section 0: 0.1 + 2 x 44 + 17; section 1: 35 + 44 + 65 + 44 + 17.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 100.1, 320, 44));
    // Section 1 begins after section 0's two 44-point rows and its 17-point footer.
    EXPECT_EQ(table->rectForSection(1).y(), 100.1 + 88 + 17);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), Rect(0, 100.1 + 88 + 17 + 35 + 44, 320, 65));
    EXPECT_DOUBLE_EQ(table->contentSize().height, 100.1 + 88 + 17 + 35 + 153 + 17);
    // This point lies 60 points into the 65-point row {1,1}, so it still maps to that row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 100.1 + 88 + 17 + 35 + 44 + 60}), (IndexPath{1, 1}));
    // This point is 5 points into section 0's 17-point footer, so no row is found there.
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 100.1 + 88 + 5}).has_value()) << "a footer is no row";
    auto sectionHeader = table->headerViewForSection(1);
    ASSERT_NE(sectionHeader, nullptr);
    EXPECT_EQ(sectionHeader->frame(), Rect(0, 100.1 + 88 + 17, 320, 35));
    EXPECT_TRUE(driver.exists("TableView/Label'应用'"));
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 100));
    auto footerLabel = driver.find("TableView/View/Label'共三项'");
    ASSERT_TRUE(footerLabel);
    // The footer label keeps the frame its own view gave it inside the footer view.
    EXPECT_EQ(footerLabel->frame(), Rect(20, 1, 200, 15));
}

TEST_F(TableTest, PlainTitleHeadersStayAtTheTopWhileTheirRowsScroll) {
    struct Titled : Rows {
        using Rows::Rows;
        std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
            // Headers are titled "A", "B" and so on by section, with the 22-point title header the
            // comment below uses.
            return std::string(1, char('A' + s));
        }
    };
    auto rows = use(std::make_shared<Titled>(std::vector<int>{20, 20}));
    // Section 0: header 22 at 0, rows 22..902; section 1 header at 902.
    auto headerA = table->headerViewForSection(0);
    ASSERT_NE(headerA, nullptr);
    table->setContentOffset({0, 300});
    driver.settle();
    // At offset 300 section 0's header is held at the top of the visible area.
    EXPECT_EQ(headerA->frame().y(), 300) << "pinned to the top";
    table->setContentOffset({0, 890});
    driver.settle();
    // At offset 890 a pinned header would overlap section 1's header at 902, so header A is pushed
    // to 902 - 22.
    EXPECT_EQ(headerA->frame().y(), 902 - 22) << "pushed up by the next section";
    EXPECT_TRUE(driver.exists("TableView/Label'B'"));
}

TEST_F(TableTest, SwipeToDeleteReachesTheCommitAndOnlyTheNewRowIsAsked) {
    auto rows = use(std::make_shared<Rows>(std::vector<int>{30, 3}));
    rows->deleteTitle = "删除";
    auto before = table->visibleCells();
    rows->asked.clear();

    // Allowed because row {0,2} is in section 0 and editable is still set.
    EXPECT_TRUE(table->swipeToDeleteRowAtIndexPath({0, 2}));
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 2}));
    ASSERT_TRUE(driver.tap("TableViewCell/Button'删除'"));
    EXPECT_EQ(rows->told, std::vector<std::string>{"commit 0-2 delete"});
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation().has_value());

    // The rows below moved up; only the row that came into view was asked for.
    EXPECT_EQ(rows->asked, rowsOf(0, 9, 9));
    auto after = table->visibleCells();
    ASSERT_EQ(after.size(), 10u);
    // The cell that showed old row 3 moved up to position 2 instead of being asked for anew.
    EXPECT_EQ(after[2], before[3]) << "the cell of old row 3 now shows row 2";
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), after[2]->frame());
    EXPECT_EQ(visibleTexts()[2], "0-3");
    // The tenth visible row is now model row 9, whose name "0-10" it kept from before the
    // deletion.
    EXPECT_EQ(visibleTexts()[9], "0-10");
    EXPECT_EQ(table->numberOfRowsInSection(0), 29);
}

TEST_F(TableTest, SwipeIsRefusedWhereRowsCannotBeEditedAndADragSwipes) {
    auto rows = use(std::make_shared<Rows>(std::vector<int>{5}));
    // With editing off, canEditRowAtIndexPath answers false for every row, so the swipe is
    // refused.
    rows->editable = false;
    EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath({0, 1}));
    EXPECT_FALSE(driver.exists("Button'删除'"));

    rows->editable = true;
    rows->deleteOnCommit = false;
    // A finger moving left over a row shows its delete button (the default title).
    auto cell = table->cellForRowAtIndexPath({0, 1});
    // The horizontal pan starts on the cell's label and still reaches the table's swipe, opening
    // the delete button.
    ASSERT_TRUE(driver.pan(cell->textLabel(), {-80, 0}));
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 1}));
    EXPECT_TRUE(driver.exists("Button'删除'"));
    EXPECT_TRUE(rows->told.empty()) << "neither a selection nor a commit";
    // A tap elsewhere closes it without selecting.
    EXPECT_TRUE(driver.tap(table->cellForRowAtIndexPath({0, 3})));
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation().has_value());
    EXPECT_TRUE(rows->told.empty());
}

TEST_F(TableTest, TapSelectsAndTheDelegateHearsOfIt) {
    auto rows = use(std::make_shared<Rows>(std::vector<int>{5}));
    EXPECT_TRUE(driver.tap("TableViewCell/Label'0-1'"));
    EXPECT_TRUE(driver.tap("TableViewCell/Label'0-3'"));
    // Tapping a second row deselects the first. The delegate hears the deselection before the new
    // selection.
    EXPECT_EQ(rows->told, (std::vector<std::string>{"select [0,1]", "deselect [0,1]", "select [0,3]"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    table->deselectRowAtIndexPath({0, 3}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_EQ(rows->told.size(), 3u) << "deselecting by code tells nobody";

    // A drag over the rows scrolls and selects nothing.
    rows->told.clear();
    // A new fifty-row model replaces the five rows, so a 100-point drag has room to scroll.
    auto longer = std::make_shared<Rows>(std::vector<int>{50});
    table->setDataSource(longer);
    table->setDelegate(longer);
    driver.settle();
    ASSERT_TRUE(driver.pan(table->cellForRowAtIndexPath({0, 5}), {0, -100}));
    EXPECT_TRUE(longer->told.empty());
    EXPECT_GT(table->contentOffset().y, 50);

    // A tap that a gesture of a view in the row takes is the gesture's alone.
    auto picture = View::create({10, 5, 30, 30});
    auto tap = std::make_shared<TapGestureRecognizer>();
    int taps = 0;
    tap->addAction([&taps](GestureRecognizer&) { ++taps; });
    picture->addGestureRecognizer(tap);
    // The picture is placed in row 6's content view. Its own recogniser takes the tap, so no row
    // is selected.
    table->cellForRowAtIndexPath({0, 6})->contentView()->addSubview(picture);
    ASSERT_TRUE(driver.tap(picture));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(longer->told.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

TEST_F(TableTest, ReloadAndRowChangesAskForTheRightRows) {
    auto rows = use(std::make_shared<Rows>(std::vector<int>{20}));
    struct Case {
        const char* name;
        // Each change edits the shared model and tells the table. The cases run in order on one
        // model, so the "new" row inserted by the second case is still there for the last two.
        std::function<void()> change;
        std::vector<IndexPath> asked;
        std::vector<std::string> visibleHead;
    } cases[] = {
        {"reload two rows",
         [&] {
             rows->sections[0][4] = "changed";
             // Row 15 is reloaded too, but it lies below the visible rows 0 to 9, so only row 4 is
             // asked for again.
             table->reloadRowsAtIndexPaths({{0, 4}, {0, 15}});
         },
         rowsOf(0, 4, 4),
         {"0-0", "0-1", "0-2", "0-3", "changed"}},
        {"insert at the top",
         [&] {
             rows->sections[0].insert(rows->sections[0].begin(), "new");
             // Only the inserted row is asked for. The rows already shown move down one place.
             table->insertRowsAtIndexPaths({{0, 0}});
         },
         rowsOf(0, 0, 0),
         {"new", "0-0", "0-1", "0-2", "0-3"}},
        {"counts that disagree reload all",
         [&] {
             rows->sections[0].pop_back();
             // After the insert the table expects 21 rows. The model now has 20 and no deletion is
             // reported, so the table reloads and asks for every visible row.
             table->deleteRowsAtIndexPaths({});
         },
         rowsOf(0, 0, 9),
         {"new", "0-0", "0-1", "0-2", "0-3"}},
        {"reload data", [&] { table->reloadData(); }, rowsOf(0, 0, 9), {"new", "0-0", "0-1", "0-2", "0-3"}},
    };
    for (auto& c : cases) {
        rows->asked.clear();
        c.change();
        driver.settle();
        EXPECT_EQ(rows->asked, c.asked) << c.name;
        auto texts = visibleTexts();
        // Only the first five visible texts are compared, since the number of visible rows does
        // not matter here.
        texts.resize(5);
        EXPECT_EQ(texts, c.visibleHead) << c.name;
    }
}

TEST_F(TableTest, ScrollToRowAndTheSectionIndex) {
    // There are no section headers here, so each section is exactly ten 44-point rows, and section
    // 1 starts at 440.
    auto rows = std::make_shared<Rows>(std::vector<int>{10, 10, 10});
    rows->index = {"A", "B", "C", "#"};
    use(rows);
    struct Case {
        IndexPath row;
        TableViewScrollPosition position;
        double offset;
    } cases[] = {
        {{1, 0}, TableViewScrollPosition::Top, 440},
        {{1, 0}, TableViewScrollPosition::Bottom, 44},
        {{1, 0}, TableViewScrollPosition::Middle, 440 + 22 - 220},
        {{2, 9}, TableViewScrollPosition::Top, 1320 - 440}, // as far as the content goes
        {{0, 1}, TableViewScrollPosition::None, 44},        // above: to the top
    };
    // Cases run from the previous offset. Bottom puts row {1,0} (440 to 484) at the view's foot:
    // 484 - 440 = 44. Middle centres it: 462 - 220 = 242. Top on {2,9} would be 1276, so it is
    // clamped to 1320 - 440. With None, row {0,1} at 44 is above the view, so it is brought to the
    // top.
    for (auto& c : cases) {
        table->scrollToRowAtIndexPath(c.row, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.row.describe();
    }
    // Section 9 does not exist, so the offset stays at the 44 left by the last case.
    table->scrollToRowAtIndexPath({9, 9}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 44) << "a row the table does not have changes nothing";

    driver.settle();
    // The index title "B" jumps to section 1, at 440. "#" is the fourth title and has no fourth
    // section.
    ASSERT_TRUE(driver.tap("TableIndexView/Label'B'"));
    EXPECT_EQ(table->contentOffset().y, 440);
    ASSERT_TRUE(driver.tap("TableIndexView/Label'#'"));
    EXPECT_EQ(table->contentOffset().y, 440) << "a title without a section goes nowhere";
}

namespace {

// A thousand rows estimated at 20 whose own heights are 30, 40 and 50 in turn; records which
// rows were asked for their own.
struct EstimatedRows : Rows {
    EstimatedRows() : Rows({1000}) {}
    std::vector<IndexPath> measured;
    // Heights repeat every three rows: row 0 is 30, row 1 is 40, row 2 is 50, row 3 is 30 again.
    static double own(int row) { return 30 + 10 * (row % 3); }
    std::optional<double> estimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) override {
        return 20;
    }
    // Every call for a row's own height is recorded, so the tests can check which rows were
    // measured.
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        measured.push_back(p);
        return own(p.row);
    }
};

} // namespace

TEST_F(TableTest, EstimatedRowsTakeTheirOwnHeightWhenTheyShowAndWhatShowsStaysPut) {
    auto rows = std::make_shared<EstimatedRows>();
    use(rows);
    // 440 points hold rows 0 to 11 at their own heights (three rows are 120), not the 22 the
    // estimate would fit.
    EXPECT_EQ(rows->measured, rowsOf(0, 0, 11));
    // Rows 0 to 10 make three full cycles of 120 plus 30 and 40, ending at 430. Row 11 (11 % 3 =
    // 2) then starts at 430, is 50 tall, and is the last row visible in 440 points.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 11}), Rect(0, 430, 320, 50));

    // To the last row: it lands at the bottom where it really is, having measured a screen's
    // rows around it only.
    rows->measured.clear();
    table->scrollToRowAtIndexPath({0, 999}, TableViewScrollPosition::Bottom, false);
    const Rect last = table->rectForRowAtIndexPath({0, 999});
    EXPECT_EQ(last.height(), EstimatedRows::own(999));
    EXPECT_EQ(table->contentOffset().y + 440, last.maxY());
    EXPECT_EQ(table->contentOffset().y, table->maxContentOffset().y);
    // Fewer than thirty measurements means the table measured only the rows near the target, not
    // the 999 above it.
    EXPECT_LT(rows->measured.size(), 30u);
    EXPECT_EQ(visibleTexts().back(), "0-999");

    // A finger pulls the content down into rows still estimated, the table laid out at each
    // move as the screen is: the row under the finger stays under it, at the same place.
    const auto under = [&](double windowY) {
        // Converts a window y to a content y: subtract the table's top and add the scroll offset.
        // The pair is the row there and the distance into it, or -1 and 0 when no row is found.
        const double y = windowY - table->frame().y() + table->contentOffset().y;
        const auto path = table->indexPathForRowAtPoint({160, y});
        return std::make_pair(path ? path->row : -1,
                              path ? y - table->rectForRowAtIndexPath(*path).y() : 0.0);
    };
    const auto held = under(150);
    window->touchDown({160, 150});
    // Eight moves of 40 carry the finger from 150 to 470. A layout pass after each move measures
    // rows as they come in, as a real drag would.
    for (int step = 1; step <= 8; ++step) {
        window->touchMove({160, 150 + 40.0 * step});
        window->layoutIfNeeded();
    }
    EXPECT_EQ(under(470), held);
    window->touchUp({160, 470});
    driver.advance(ScrollView::kSettleDuration);

    // Up to the first row, a drag at a time: it ends at the top, every row at its own height.
    for (int i = 0; i < 200 && table->contentOffset().y > 0; ++i) {
        driver.scroll(table, -400);
        driver.advance(ScrollView::kSettleDuration);
    }
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(visibleTexts().front(), "0-0");
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 0, 320, 30));
    double height = 0;
    for (int r = 0; r < 1000; ++r)
        height += EstimatedRows::own(r);
    // 999 rows make 333 cycles of 120, that is 39960, plus 30 for row 999, giving 39990.
    EXPECT_EQ(table->contentSize().height, height);
}

TEST_F(TableTest, PullDownStartsTheHeaderRefreshUntilItEnds) {
    auto rows = use(std::make_shared<Rows>(std::vector<int>{30}));
    int refreshes = 0, loads = 0;
    auto header = table->addHeaderRefresh([&] { ++refreshes; });
    auto footer = table->addFooterRefresh([&] { ++loads; });

    ASSERT_TRUE(driver.pullDown(table));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->isRefreshing());
    driver.advance(0.3);
    // While refreshing, the offset sits at minus the header's height, so the header stays visible
    // above the first row.
    EXPECT_EQ(table->contentOffset().y, -header->height()) << "the header stays in view";
    EXPECT_TRUE(driver.exists("RefreshControl'正在刷新…'"));

    // A second pull during the refresh calls nothing, because header->isRefreshing() is still
    // true.
    ASSERT_TRUE(driver.pullDown(table));
    EXPECT_EQ(refreshes, 1) << "not again while it refreshes";
    header->endRefreshing();
    driver.advance(0.3);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);

    // A pull shorter than the header's height starts nothing.
    table->beginDragging();
    table->dragBy({0, header->height() - 5});
    table->endDragging();
    EXPECT_EQ(refreshes, 1);

    // Thirty 44-point rows make 1320 points, so the bottom offset is 1320 - 440 = 880. The loading
    // footer adds its height below that.
    ASSERT_TRUE(driver.pullUp(table));
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(footer->isRefreshing());
    driver.advance(0.3);
    EXPECT_EQ(table->contentOffset().y, 1320 - 440 + footer->height())
        << "the footer shows below the last row";
    footer->endRefreshing();
    EXPECT_EQ(table->contentOffset().y, 1320 - 440);

    // A taller header needs a longer pull; the scroll view's own pull reaches it.
    header->setHeight(104);
    table->pullDown();
    EXPECT_EQ(refreshes, 2);
}

// Rows is used here only as a scroll delegate, to count did-end-decelerating. 1000 points of
// content in a 480-point view give a largest offset of 520.
TEST_F(TableTest, ScrollOffsetsSettleWithinTheContentOrOnPages) {
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    auto rows = std::make_shared<Rows>(std::vector<int>{});
    scroll->setDelegate(rows);
    scroll->setContentSize({320, 1000});
    window->addSubview(scroll);
    struct Case {
        const char* name;
        bool bounces;
        bool paging;
        Point start;
        Point finger;
        Point during;
        Point settled;
    } cases[] = {
        {"inside the content", true, false, {0, 0}, {0, -200}, {0, 200}, {0, 200}},
        {"past the end bounces back", true, false, {0, 400}, {0, -300}, {0, 700}, {0, 520}},
        {"past the top bounces back", true, false, {0, 0}, {0, 50}, {0, -50}, {0, 0}},
        {"no bounce stops at the end", false, false, {0, 400}, {0, -300}, {0, 520}, {0, 520}},
        {"paging turns a page after a quarter", true, true, {0, 0}, {0, -130}, {0, 130}, {0, 480}},
        {"paging stays before a quarter", true, true, {0, 480}, {0, 100}, {0, 380}, {0, 480}},
    };
    // The offset moves opposite to the finger: a -200 drag gives 200. Paging turns to 480 after
    // 130 points, more than a quarter of 480. A 100-point pull back from 480 stays short of that
    // quarter and returns to 480.
    for (auto& c : cases) {
        scroll->setBounces(c.bounces);
        scroll->setPagingEnabled(c.paging);
        scroll->setContentOffset(c.start);
        scroll->beginDragging();
        scroll->dragBy(c.finger);
        EXPECT_EQ(scroll->contentOffset(), c.during) << c.name;
        rows->told.clear();
        scroll->endDragging();
        driver.advance(0.29);
        // A case counts as moved when settling changes the offset, or when paging is on. Only such
        // a case waits the full 0.3 seconds and ends with exactly one did-end-decelerating.
        const bool moved = c.settled != c.during || c.paging;
        EXPECT_EQ(scroll->contentOffset(), moved ? c.during : c.settled) << c.name << ": settles in 0.3 s";
        driver.advance(0.01);
        EXPECT_EQ(scroll->contentOffset(), c.settled) << c.name;
        EXPECT_EQ(rows->told.size(), moved ? 1u : 0u) << c.name << ": did-end-decelerating when it moved on";
    }

    int endedAnimation = 0;
    struct Animated : ScrollViewDelegate {
        int* count;
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++*count; }
    };
    auto d = std::make_shared<Animated>();
    d->count = &endedAnimation;
    scroll->setDelegate(d);
    // The scroll view starts at 480, left by the last case. An animated change keeps that offset
    // until the 0.3-second animation ends, then reports the end once.
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset().y, 480);
    driver.advance(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(endedAnimation, 1);
}

namespace {

// Items never makes cells itself. It takes them from the collection view's queue, so each
// collection view registers "item" before it is given an Items.
struct Items : CollectionViewDataSource, CollectionViewDelegate {
    int count;
    std::vector<IndexPath> asked;
    std::vector<IndexPath> selected;
    explicit Items(int n) : count(n) {}
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                               const IndexPath& p) override {
        asked.push_back(p);
        return view.dequeueReusableCellWithReuseIdentifier("item", p);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

} // namespace

TEST_F(TableTest, CollectionFlowsItemsInRowsAndPagesSideways) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->itemSize = {90, 90};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 10;
    layout->sectionInset = {10, 10, 10, 10};
    auto grid = std::make_shared<CollectionView>(Rect(0, 0, 320, 300), layout);
    grid->registerClass<CollectionViewCell>("item");
    auto items = std::make_shared<Items>(10);
    grid->setDataSource(items);
    grid->setDelegate(items);
    window->addSubview(grid);
    driver.settle();
    // Three to a row: 10 + 90 + 15 + 90 + 15 + 90 + 10 (spread over 300 points).
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 1}), Rect(115, 10, 90, 90));
    // Rows are one 90-point item plus 10 points of line spacing apart, so the second row starts at
    // 10 + 100 = 110.
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 3}), Rect(10, 110, 90, 90));
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 9}), Rect(10, 310, 90, 90))
        << "the last row keeps the minimum spacing";
    // The last row starts at 310, is 90 tall, and has a 10-point bottom inset: 410 in all.
    EXPECT_EQ(grid->contentSize(), Size(320, 410));
    // Rows at 10, 110, 210 show in 300 points; the one at 310 does not.
    EXPECT_EQ(items->asked.size(), 9u);
    EXPECT_TRUE(driver.tap(grid->cellForItemAtIndexPath({0, 4})));
    EXPECT_EQ(items->selected, (std::vector<IndexPath>{IndexPath{0, 4}}));

    // Full-screen pages side by side, paging.
    auto pages = std::make_shared<CollectionViewFlowLayout>();
    // Each item is a full screen, so four items side by side make 4 x 320 = 1280 points.
    pages->itemSize = {320, 568};
    pages->minimumLineSpacing = 0;
    pages->scrollDirection = CollectionViewScrollDirection::Horizontal;
    auto pager = std::make_shared<CollectionView>(Rect(0, 0, 320, 568), pages);
    pager->registerClass<CollectionViewCell>("item");
    pager->setPagingEnabled(true);
    auto pageItems = std::make_shared<Items>(4);
    pager->setDataSource(pageItems);
    window->addSubview(pager);
    driver.settle();
    EXPECT_EQ(pager->contentSize(), Size(1280, 568));
    // Only the first page fits in the frame, so only item 0 was asked for.
    EXPECT_EQ(pageItems->asked, (std::vector<IndexPath>{IndexPath{0, 0}}));
    // A 100-point drag is more than a quarter of the 320-point page, so after 0.3 seconds the
    // pager rests on page 1, and only item 1 is visible.
    pager->drag({-100, 0});
    driver.advance(0.3);
    EXPECT_EQ(pager->contentOffset().x, 320);
    EXPECT_EQ(pager->indexPathsForVisibleItems(), (std::vector<IndexPath>{IndexPath{0, 1}}));
}
