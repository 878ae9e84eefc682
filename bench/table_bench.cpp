// A screen of 30 table rows with mixed Chinese and Latin text: a real TableView with
// subtitle cells inside a navigation stack, laid out (cells asked for, texts measured) and
// rendered. Compare with text_bench (the raw FreeType, line breaking and cairo work of the
// same rows) and ui_bench (the same rows as plain views, without table or controllers).
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ui;

constexpr double kRowHeight = 60;
constexpr double kBarBottom = 64;

const char* kNames[] = {"王老师", "Li Ming 的家长", "三年级二班", "School Office 校办", "张同学"};
const char* kDetails[] = {
    "明天的数学作业是第 35 页练习题 1-6，请家长签字。",
    "Thanks, 我们会准时到的 see you tomorrow!",
    "期中考试成绩已发布，请登录查看 details in the app.",
    "Reminder: 周五下午放学时间提前到 3:30，请安排接送。",
    "老师好，孩子今天发烧了 38.5°C，请假一天。",
};

class Messages : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    explicit Messages(int rows) : m_rows(rows) { setTitle("消息"); }
    void viewDidLoad() override {
        const Rect b = view()->bounds();
        table = std::make_shared<TableView>(Rect(0, kBarBottom, b.width(), b.height() - kBarBottom));
        table->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        table->setDataSource(sharedAs<TableViewDataSource>());
        table->setDelegate(sharedAs<TableViewDelegate>());
        view()->addSubview(table);
    }
    int numberOfRowsInSection(TableView&, int) override { return m_rows; }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override {
        return kRowHeight;
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        auto cell = t.dequeueReusableCellWithIdentifier("message");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "message");
            cell->textLabel()->setFont(graphics::Font::boldSystemFont(17));
            cell->detailTextLabel()->setFont(graphics::Font::systemFont(14));
            cell->detailTextLabel()->setTextColor(Color::darkGray());
            cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        }
        cell->textLabel()->setText(kNames[p.row % 5]);
        cell->detailTextLabel()->setText(kDetails[(p.row * 3) % 5]);
        return cell;
    }

    std::shared_ptr<TableView> table;

  private:
    int m_rows;
};

struct Screen {
    std::shared_ptr<Window> window;
    std::shared_ptr<Messages> messages;
    std::shared_ptr<NavigationController> nav;

    // A window tall enough to show every row at once.
    Screen(int rows, double height) {
        window = std::make_shared<Window>(Rect(0, 0, 320, height));
        messages = std::make_shared<Messages>(rows);
        nav = std::make_shared<NavigationController>(messages);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
};

bool useFreeType(benchmark::State& state) {
    if (auto ft = graphics::FontMetrics::freetype()) {
        graphics::FontMetrics::setCurrent(ft);
        return true;
    }
    state.SkipWithError("no CJK font installed");
    return false;
}

constexpr double kThirtyRowsHeight = kBarBottom + 30 * kRowHeight;

// Making the controllers and the table, asking for the 30 cells and laying them out.
void BM_Table30RowsBuildAndLayout(benchmark::State& state) {
    if (!useFreeType(state)) return;
    std::size_t cells = 0;
    for (auto _ : state) {
        Screen screen(30, kThirtyRowsHeight);
        cells = screen.messages->table->visibleCells().size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_Table30RowsBuildAndLayout)->Unit(benchmark::kMicrosecond);

// Rendering the laid-out 30 rows (and the bar) at scale 2.
void BM_Table30RowsRender(benchmark::State& state) {
    if (!useFreeType(state)) return;
    Screen screen(30, kThirtyRowsHeight);
    for (auto _ : state) {
        graphics::Painter painter({320, kThirtyRowsHeight}, 2);
        Renderer::render(*screen.window, painter);
        benchmark::DoNotOptimize(painter.pixelAt({1, 1}));
    }
}
BENCHMARK(BM_Table30RowsRender)->Unit(benchmark::kMillisecond);

// Scrolling a phone screen through 300 rows a page at a time: cells go back to the pool
// and come out again for the rows that come into view.
void BM_TableScrollPage(benchmark::State& state) {
    if (!useFreeType(state)) return;
    Screen screen(300, 568);
    auto table = screen.messages->table;
    const double page = table->bounds().height();
    const double end = table->maxContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        y = y + page > end ? 0 : y + page;
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}
BENCHMARK(BM_TableScrollPage)->Unit(benchmark::kMicrosecond);

} // namespace
