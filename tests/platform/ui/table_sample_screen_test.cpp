// A sample screen: a grouped table of class notices inside a navigation stack. The test
// checks what the renderer draws at known points; with SC_SAMPLE_PNG set it also writes
// the screen, drawn with the installed CJK font, to that file (scripts/sample-table
// refreshes docs/sample-table.png that way).
#include "platform/graphics/Painter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <cstdlib>

using namespace ui;

namespace {

// A controller that serves as its own table's data source and delegate over two fixed sections of
// notices. The table is made in viewDidLoad, so `table` stays null until the view is first loaded.
class NoticeList : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    struct Row {
        std::string title;
        std::string detail;
    };
    // The style decides three things for every row of the section: its cell style, its height (60
    // for Subtitle, 44 otherwise) and the reuse identifier of its cell.
    struct Section {
        std::string header;
        std::vector<Row> rows;
        TableViewCellStyle style;
    };

    NoticeList() { setTitle("班级通知"); }

    void viewDidLoad() override {
        auto v = view();
        v->setBackgroundColor(Color::rgb(239, 239, 244));
        const Size screen = ui::Screen::main().size();
        // The table starts 64 points down, below the status bar and the navigation bar, and takes
        // the rest of the screen. On a 320 by 568 screen that is 320 by 504.
        table = std::make_shared<TableView>(Rect(0, 64, screen.width, screen.height - 64),
                                            TableViewStyle::Grouped);
        // The controller is handed over as both interfaces. Sample holds it in a shared_ptr before
        // its view is loaded.
        table->setDataSource(sharedAs<TableViewDataSource>());
        table->setDelegate(sharedAs<TableViewDelegate>());
        v->addSubview(table);
    }

    int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return int(sections[s].rows.size()); }
    std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
        return sections[s].header;
    }
    std::optional<std::string> titleForFooterInSection(TableView&, int s) override {
        // Only the last section gets footer text. Every earlier section returns nullopt and shows
        // none.
        if (s + 1 == int(sections.size())) return std::string("共 6 条通知，左滑可删除");
        return std::nullopt;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        return sections[p.section].style == TableViewCellStyle::Subtitle ? 60.0 : 44.0;
    }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return 40; }
    std::optional<double> heightForFooterInSection(TableView&, int s) override {
        // The last section's 40-point footer leaves room for its text. The 8 points between
        // sections are the gap the "between the sections" probe looks at.
        return s + 1 == int(sections.size()) ? 40.0 : 8.0;
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        const auto& section = sections[p.section];
        // One identifier per style, so a dequeued cell always has the style of the row it is
        // given.
        const std::string id = section.style == TableViewCellStyle::Subtitle ? "notice" : "item";
        auto cell = t.dequeueReusableCellWithIdentifier(id);
        if (!cell) cell = std::make_shared<TableViewCell>(section.style, id);
        const Row& row = section.rows[p.row];
        cell->textLabel()->setText(row.title);
        cell->detailTextLabel()->setText(row.detail);
        // Only subtitle cells turn their detail gray. Since reuse is per style, a Value1 cell
        // never picks up that colour from an earlier row.
        if (section.style == TableViewCellStyle::Subtitle)
            cell->detailTextLabel()->setTextColor(Color::gray());
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }

    std::shared_ptr<TableView> table;
    std::vector<Section> sections = {
        {"今日",
         {{"秋季运动会通知", "周五下午 2:45 在操场集合，请穿运动服"},
          {"Class 3-2 数学作业", "第 35 页练习题 1-6，请家长签字"},
          {"校车时间调整", "Reminder: 放学时间提前到 3:30"}},
         TableViewCellStyle::Subtitle},
        {"本周",
         {{"家长会", "周六 9:00"}, {"期中考试成绩", "已发布"}, {"School Office 校办", "值班"}},
         TableViewCellStyle::Value1},
    };
};

// Builds the whole screen in the window: bar colours, root controller, visibility, then a layout
// pass. Frames are therefore final as soon as the constructor returns.
struct Sample {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<NoticeList> list = std::make_shared<NoticeList>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(list);

    Sample() {
        auto bar = nav->navigationBar();
        bar->setBarTintColor(Color::rgb(3, 169, 244));
        bar->setTitleColor(Color::white());
        bar->setTintColor(Color::white());
        window->setBackgroundColor(Color::white());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
};

struct TableSampleScreen : UiTest {};

} // namespace

TEST_F(TableSampleScreen, GroupedTableInANavigationStackDrawsWhereItIsLaidOut) {
    Sample sample;
    test::Driver driver(sample.window);
    driver.settle();
    EXPECT_TRUE(driver.exists("NavigationBar/Label'班级通知'"));
    EXPECT_TRUE(driver.exists("TableViewCell/Label'秋季运动会通知'"));
    EXPECT_TRUE(driver.exists("TableViewCell/Label'已发布'"));

    auto painter = Renderer::snapshot(*sample.window, 1.0);
    // Expected positions are traced from the delegate's heights. The first section's header spans
    // 64 to 104 and its three 60-point rows reach 284. The 8-point footer follows, then the next
    // 40-point header, and the first value cell starts at 332. The value probe sits at 332 + 20 =
    // 352.
    struct Probe {
        const char* what;
        Point at;
        Color expected;
    } probes[] = {
        {"status bar under the bar's fill", {300, 10}, Color::rgb(3, 169, 244)},
        {"navigation bar", {300, 50}, Color::rgb(3, 169, 244)},
        {"grouped background above the first section", {300, 64 + 20}, Color::rgb(239, 239, 244)},
        {"a notice cell", {250, 64 + 40 + 5}, Color::white()},
        {"between the sections", {300, 64 + 40 + 180 + 4}, Color::rgb(239, 239, 244)},
        {"a value cell", {200, 64 + 40 + 180 + 8 + 40 + 20}, Color::white()},
    };
    // Each channel gets a 0.02 tolerance, so small colour rounding in the renderer does not fail a
    // probe.
    for (auto& p : probes) {
        const Color c = painter->pixelAt(p.at);
        EXPECT_NEAR(c.r, p.expected.r, 0.02) << p.what;
        EXPECT_NEAR(c.g, p.expected.g, 0.02) << p.what;
        EXPECT_NEAR(c.b, p.expected.b, 0.02) << p.what;
    }

    // The PNG comes from a second Sample, built only after the FreeType metrics are made current,
    // so its labels are laid out with that font. If no such font is found, the current metrics
    // stay. The PNG is written at scale 2, twice the screen's point size.
    if (const char* out = std::getenv("SC_SAMPLE_PNG")) {
        auto font = graphics::FontMetrics::freetype();
        if (font) graphics::FontMetrics::setCurrent(font);
        Sample drawn;
        EXPECT_TRUE(Renderer::writePng(*drawn.window, out, 2.0).ok()) << out;
    }
}
