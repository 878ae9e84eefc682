/*
 * Tests for the home grid of app tiles and the apps page built over it. HomeGridTest puts an
 * SDHomeGridView in a window, fills it with models from homeTile and drives touches through the
 * test Driver, then checks the layout, drag-to-reorder, the rows written to the NewApp table and
 * the calls heard by HomeGridRecorder. NewAppPageTest shows newAppViewController through the
 * fixture, whose answers stand in for its requests. It checks how the fetched list fills or merges
 * with a saved order and how a tapped tile opens a web page.
 */
#include "apps/NewAppTable.h"
#include "apps/SDHomeGridView.h"
#include "apps/SDHomeGridViewListItemView.h"
#include "apps/SDHomeGridViewListItemViewButton.h"
#include "apps/newAppViewController.h"
#include "platform/ui/CarouselView.h"
#include "tests/app/apps/apps_tab_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using apps_test::appItem;
using apps_test::appsAnswer;
using apps_test::kSite;
using apps_test::kSsid;
using apps_test::sixApps;
using foundation::Value;
using school::SDHomeGridItemModel;
using school::SDHomeGridView;
using school::SDHomeGridViewListItemView;

// Hears the home grid's calls as lines of text.
class HomeGridRecorder : public school::SDHomeGridViewDeleate {
public:
    // Each call appends one line, so a test compares both the calls and their order against a
    // single vector.
    void homeGrideViewSelectItemAtUrl(SDHomeGridView&, const std::string& url) override {
        events.push_back("url " + url);
    }
    void homeGrideViewSelectItemAtIndex(SDHomeGridView&, std::size_t index) override {
        events.push_back("index " + std::to_string(index));
    }
    // "saved" marks that the grid reported a changed order; it is missing when the order could not
    // be stored.
    void homeGrideViewDidChangeItems(SDHomeGridView&) override { events.push_back("saved"); }
    std::vector<std::string> events;
};

SDHomeGridItemModel homeTile(int id) {
    const std::string name = "应用" + std::to_string(id);
    return SDHomeGridItemModel::initWithDict(
        Value::object({{"appId", std::to_string(id)},
                       {"name", name},
                       {"pkg", "pkg." + std::to_string(id)},
                       {"openUrl", "http://h/app" + std::to_string(id) + "?t="}}));
}

class HomeGridTest : public apps_test::AppsTabFixture {
protected:
    // A grid of count tiles (ids 1, 2, ...) filling a phone screen below the bars.
    void showGrid(int count) {
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        auto root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        // Starts at 64 and is 504 high, so it fills a 568-high screen below the bars; callers set
        // that screen size first.
        grid = std::make_shared<SDHomeGridView>(ui::Rect{0, 64, 320, 504});
        std::vector<SDHomeGridItemModel> models;
        for (int i = 1; i <= count; ++i)
            models.push_back(homeTile(i));
        root->view()->addSubview(grid);
        grid->setGridModelsArray(models);
        grid->setGridViewDelegate(recorder);
        // Built once the views are in the window; settle lets layout run so the frames centreOf
        // reads are final.
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    std::shared_ptr<SDHomeGridViewListItemView> tile(std::size_t position) const {
        return grid->tiles().at(position);
    }
    // Slot centre in window coordinates, because touches are sent to the window and not to the
    // grid.
    ui::Point centreOf(std::size_t position) const {
        const ui::Rect f = grid->itemsArray().at(position)->frame();
        return grid->convertPoint({f.midX(), f.midY()}, nullptr);
    }
    // A long press on the tile at from, the finger moved in small steps over the slot at to
    // (across the slots between), and let go.
    void dragTile(std::size_t from, std::size_t to) {
        const ui::Point start = centreOf(from);
        const ui::Point end = centreOf(to);
        window->touchDown(start);
        // The finger rests 0.6 seconds before moving, so the touch starts as a long press that
        // lifts the tile.
        driver->advance(0.6);
        // Eight equal steps; from slot 0 to slot 2 on a 320 screen x goes 40 to 200 by 20 a step,
        // crossing slot 1.
        for (int i = 1; i <= 8; ++i) {
            window->touchMove({start.x + (end.x - start.x) * i / 8, start.y + (end.y - start.y) * i / 8});
            driver->settle();
        }
        window->touchUp(end);
        driver->settle();
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const auto& view : grid->itemsArray()) {
            // Views in itemsArray that are not tiles show as "-".
            auto cell = std::dynamic_pointer_cast<SDHomeGridViewListItemView>(view);
            out.push_back(cell ? cell->itemModel().ID.stringValue() : "-");
        }
        return out;
    }
    std::vector<std::string> savedOrder() {
        std::vector<std::string> out;
        // One string per stored row in orderId order, e.g. "0:2:pkg.2".
        for (const Value& row : rows("SELECT orderId, appId, pkg FROM NewApp ORDER BY orderId"))
            out.push_back(row["orderId"].stringValue() + ":" + row["appId"].stringValue() + ":" +
                          row["pkg"].stringValue());
        return out;
    }

    std::shared_ptr<HomeGridRecorder> recorder = std::make_shared<HomeGridRecorder>();
    std::shared_ptr<SDHomeGridView> grid;
};

TEST_F(HomeGridTest, TilesFillFourColumnsOnTheCommonPhoneWidthsAndFiveElsewhere) {
    struct Case {
        double width;
        std::int64_t columns;
        std::size_t rowLines;
    };
    // Nine tiles: four columns give three rows and four row lines, five columns give two rows and
    // three lines; 390 gets five columns though it lies between 375 and 414.
    for (const Case& c :
         {Case{320, 4, 4}, Case{375, 4, 4}, Case{414, 4, 4}, Case{390, 5, 3}, Case{768, 5, 3}}) {
        SCOPED_TRACE(c.width);
        ui::Screen::main().setSize({c.width, 1024});
        auto home = std::make_shared<SDHomeGridView>(ui::Rect{0, 0, c.width, 600});
        std::vector<SDHomeGridItemModel> nine;
        for (int i = 1; i <= 9; ++i)
            nine.push_back(homeTile(i));
        home->setGridModelsArray(nine);
        home->layoutIfNeeded();
        // Rows are 1.1 times the column width: at 320, 80 wide and 88 high.
        const double colW = c.width / static_cast<double>(c.columns);
        const double rowH = colW * 1.1;
        EXPECT_EQ(home->perRow(), c.columns);
        ASSERT_EQ(home->rowSeparators().size(), c.rowLines);
        EXPECT_EQ(home->rowSeparators().back()->frame(),
                  (ui::Rect{0, static_cast<double>(c.rowLines - 1) * rowH, c.width, 0.5}));
        ASSERT_EQ(home->columnSeparators().size(), static_cast<std::size_t>(c.columns + 1));
        EXPECT_DOUBLE_EQ(home->columnSeparators()[1]->frame().height(),
                         static_cast<double>(c.rowLines - 1) * rowH);
        // Tile 5 sits at row 1, column 1 with four columns and at row 1, column 0 with five; each
        // tile is inset half a point so the separator lines show.
        const std::int64_t row = 5 / c.columns, column = 5 % c.columns;
        const ui::Rect tile5 = home->itemsArray()[5]->frame();
        EXPECT_NEAR(tile5.x(), static_cast<double>(column) * colW + 0.5, 1e-9);
        EXPECT_NEAR(tile5.y(), static_cast<double>(row) * rowH + 0.5, 1e-9);
        EXPECT_NEAR(tile5.width(), colW - 0.5, 1e-9);
        EXPECT_NEAR(tile5.height(), rowH - 0.5, 1e-9);
        // Content ends at the last row line, 3 × 88 = 264 at width 320.
        EXPECT_DOUBLE_EQ(home->contentSize().height, static_cast<double>(c.rowLines - 1) * rowH);
    }
    auto button = std::make_shared<school::SDHomeGridViewListItemViewButton>(ui::Rect{0, 0, 80, 88});
    button->layoutIfNeeded();
    // In an 80 by 88 button the icon is 0.3 of the height (26.4) and centred, and the title starts
    // at 0.6 of the height (52.8).
    EXPECT_EQ(button->imageRect(), (ui::Rect{(80 - 26.4) / 2, 26.4, 26.4, 26.4}));
    EXPECT_EQ(button->titleRect(), (ui::Rect{0, 52.8, 80, 26.4}));
}

TEST_F(HomeGridTest, ATileDraggedOverAnotherTakesItsSlotAndTheOrderIsSavedAtOnce) {
    ui::Screen::main().setSize({320, 568});
    showGrid(6);
    auto lifted = tile(0);
    auto passed = tile(1);
    const ui::Rect oldSlot = passed->frame();
    dragTile(0, 2);
    // Tile 1 moves to slot 2 and tiles 2 and 3 each move back one slot.
    EXPECT_EQ(order(), (std::vector<std::string>{"2", "3", "1", "4", "5", "6"}));
    // The tile passed over has its new slot and is drawn sliding there; the one let go is drawn
    // shrinking back to its size.
    const auto shownFrame = [](const ui::View& v) {
        // The frame moved by the presentation translation, i.e. where the view is drawn during an
        // animation.
        const ui::Transform t = v.presentationTransform();
        return v.frame().offsetBy(t.translateX, t.translateY);
    };
    EXPECT_EQ(passed->frame(), grid->itemsArray()[0]->frame());
    EXPECT_EQ(shownFrame(*passed), oldSlot);
    // Right after release the lifted tile is still drawn at kLiftScale; after kDropDuration it is
    // back at identity.
    EXPECT_NEAR(lifted->presentationTransform().scaleX, SDHomeGridView::kLiftScale, 1e-9);
    // orderId is the position; every column of the tile is written again, its package too.
    EXPECT_EQ(savedOrder(), (std::vector<std::string>{"0:2:pkg.2", "1:3:pkg.3", "2:1:pkg.1", "3:4:pkg.4",
                                                      "4:5:pkg.5", "5:6:pkg.6"}));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"saved"});
    driver->advance(SDHomeGridView::kDropDuration);
    EXPECT_EQ(lifted->frame(), grid->itemsArray()[2]->frame());
    EXPECT_TRUE(lifted->presentationTransform().isIdentity());
    // Once the slide ends the lifted tile is fully restored: icon flag hidden, white background,
    // button enabled, long press cleared.
    driver->advance(SDHomeGridView::kMakeRoomDuration);
    EXPECT_EQ(shownFrame(*passed), passed->frame());
    EXPECT_TRUE(lifted->hidenIcon());
    EXPECT_EQ(lifted->backgroundColor(), ui::Color::white());
    EXPECT_TRUE(lifted->buttonEnable());
    EXPECT_FALSE(grid->longPressedID());

    // A tap reports the address first and the position second.
    ASSERT_TRUE(driver->tap(tile(1)->button()));
    // After the reorder position 1 holds app 3, so its address comes first and then index 1.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"saved", "url http://h/app3?t=", "index 1"}));
}

TEST_F(HomeGridTest, ATileLetGoInItsOwnSlotStaysLiftedUntilTheNextTap) {
    ui::Screen::main().setSize({320, 568});
    showGrid(6);
    auto lifted = tile(1);
    // Even a drag back to its own slot writes all six rows and reports "saved", yet the tile stays
    // lifted and grey.
    dragTile(1, 1);
    driver->advance(SDHomeGridView::kDropDuration);
    EXPECT_EQ(savedOrder().size(), 6u);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"saved"});
    EXPECT_FALSE(lifted->hidenIcon());
    EXPECT_EQ(lifted->backgroundColor(), ui::Color::rgb(236, 236, 236));

    // The next tap only puts the tile down; the one after opens.
    ASSERT_TRUE(driver->tap(tile(3)->button()));
    EXPECT_TRUE(lifted->hidenIcon());
    EXPECT_EQ(lifted->backgroundColor(), ui::Color::white());
    EXPECT_EQ(recorder->events.size(), 1u);
    ASSERT_TRUE(driver->tap(tile(3)->button()));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"saved", "url http://h/app4?t=", "index 3"}));
}

TEST_F(HomeGridTest, AnOrderThatCannotBeStoredIsNotAnnounced) {
    ui::Screen::main().setSize({320, 568});
    showGrid(3);
    // With the database closed the write fails; the tiles still reorder on screen but the delegate
    // hears nothing.
    user->db->close();
    dragTile(0, 2);
    EXPECT_EQ(order(), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_TRUE(recorder->events.empty());
}

// --- The apps page over the home grid

class NewAppPageTest : public apps_test::AppsTabFixture {
protected:
    void showPage() {
        page = std::make_shared<school::newAppViewController>();
        showApps(page);
    }
    std::vector<std::string> tileNames() const {
        std::vector<std::string> out;
        // Empty when the page has no grid yet.
        if (auto grid = page->mainView())
            for (const auto& cell : grid->tiles())
                out.push_back(cell->itemModel().title.stringValue());
        return out;
    }
    std::shared_ptr<school::newAppViewController> page;
};

TEST_F(NewAppPageTest, AnEmptyTableFillsFromTheListAndATileOpensItsApp) {
    ui::Screen::main().setSize({320, 568});
    showPage();
    // No "加载中..." at any time: no indicator was ever added, not even one now hiding.
    for (const auto& view : page->view()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<ui::ProgressHUD>(view));
    ASSERT_FALSE(requests().empty());
    // The app list is the first request the page makes.
    EXPECT_EQ(requests().front(), "/v2/getSudoku");
    // Rows without an order come by id.
    EXPECT_EQ(tileNames(),
              (std::vector<std::string>{"作业本", "成绩单", "课程表", "请假条", "校园新闻", "外部应用"}));
    // Rows filled from the list keep a NULL orderId, which is why they come in id order.
    EXPECT_EQ(rows("SELECT appId FROM NewApp WHERE orderId IS NULL").size(), 6u);
    EXPECT_TRUE(user->web().appOpenUrlArr.items().empty());
    auto grid = page->mainView();
    ASSERT_TRUE(grid);
    const double banner = page->bannerView()->frame().maxY();
    // The grid fills the space from the banner's bottom edge to the bottom of the 568 screen less
    // the 64 of the bars.
    EXPECT_EQ(grid->frame(), (ui::Rect{0, banner, 320, 568 - 64 - banner}));

    ASSERT_TRUE(driver->tap(grid->tiles()[1]->button()));
    settle();
    auto web = std::dynamic_pointer_cast<school::aboutWebPageViewController>(top());
    ASSERT_TRUE(web);
    // The address opened is the tile's web address with the fixture's token and class appended.
    EXPECT_EQ(web->url(), std::string(kSite) + "/web/scores?token=" + kSsid + "&class=3");
}

TEST_F(NewAppPageTest, TheListMergesIntoTheSavedOrderAppByApp) {
    ui::Screen::main().setSize({320, 568});
    // The user's order: 33, 31, 32, ...
    std::vector<SDHomeGridItemModel> saved;
    // Rows come from sixApps by id - 31; id and icon are copied to appId and imageResString so
    // initWithDict reads them.
    for (int id : {33, 31, 32, 34, 35, 36}) {
        Value row = sixApps()[static_cast<std::size_t>(id - 31)];
        row.set("appId", row["id"]);
        row.set("imageResString", row["icon"]);
        saved.push_back(SDHomeGridItemModel::initWithDict(row));
    }
    // The order is stored before the page loads, so the page merges its list into it.
    ASSERT_TRUE(school::NewAppTable::saveOrder(saved));
    // The answer renames 32, adds 37 and no longer lists 36.
    std::vector<Value> list = sixApps();
    list[1].set("name", "成绩查询");
    // Drops the last entry, id 36, before adding id 37.
    list.pop_back();
    list.push_back(appItem(37, 1, "新应用", std::string(kSite) + "/web/new?ssid="));
    answers["/v2/getSudoku"] = appsAnswer(list);
    showPage();
    // The new app comes first and the saved apps follow in their saved order, 36 still shown
    // though the answer left it out, with 32 under its new name.
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"新应用", "课程表", "作业本", "成绩查询", "请假条",
                                                     "校园新闻", "外部应用"}));
    // The renamed app keeps its stored orderId of 2.
    EXPECT_EQ(rows("SELECT orderId FROM NewApp WHERE appId=32")[0]["orderId"].stringValue(), "2");
    EXPECT_FALSE(page->isFirstLoad());
}

} // namespace
