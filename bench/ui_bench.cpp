// A screen of 30 table-like rows made of views (a picture, a bold title, a two-line
// detail, a separator), laid out and rendered through the view layer. Compare with
// text_bench, which measures the raw FreeType, layout and cairo work the same rows need.
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using namespace ui;

constexpr double kRowHeight = 60;

const char* kNames[] = {"王老师", "Li Ming 的家长", "三年级二班", "School Office 校办", "张同学"};
const char* kDetails[] = {
    "明天的数学作业是第 35 页练习题 1-6，请家长签字。",
    "Thanks, 我们会准时到的 see you tomorrow!",
    "期中考试成绩已发布，请登录查看 details in the app.",
    "Reminder: 周五下午放学时间提前到 3:30，请安排接送。",
    "老师好，孩子今天发烧了 38.5°C，请假一天。",
};

// One row: the views a subtitle cell with a picture holds.
class Row : public View {
public:
    Row(const std::string& name, const std::string& detail) {
        setBackgroundColor(Color::white());
        m_picture->setBackgroundColor(Color::hex(0x4A90E2));
        m_picture->setCornerRadius(6);
        m_title->setFont(Font::boldSystemFont(17));
        m_title->setText(name);
        m_detail->setFont(Font::systemFont(14));
        m_detail->setTextColor(Color::darkGray());
        m_detail->setNumberOfLines(2);
        m_detail->setText(detail);
        m_separator->setBackgroundColor(Color::lightGray());
        for (auto& v : {m_picture, std::static_pointer_cast<View>(m_title),
                        std::static_pointer_cast<View>(m_detail), m_separator})
            addSubview(v);
    }
    void layoutSubviews() override {
        const double w = bounds().width();
        m_picture->setFrame({10, 8, 44, 44});
        m_title->setFrame({64, 6, w - 74, 20});
        m_detail->setFrame({64, 26, w - 74, 32});
        m_separator->setFrame({64, kRowHeight - 0.5, w - 64, 0.5});
    }
    std::string className() const override { return "Row"; }

private:
    std::shared_ptr<View> m_picture = View::create();
    std::shared_ptr<Label> m_title = Label::create();
    std::shared_ptr<Label> m_detail = Label::create();
    std::shared_ptr<View> m_separator = View::create();
};

std::shared_ptr<Window> makeScreen() {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->setBackgroundColor(Color::white());
    for (int i = 0; i < 30; ++i) {
        auto row = std::make_shared<Row>(kNames[i % 5], kDetails[(i * 3) % 5]);
        row->setFrame({0, i * kRowHeight, 320, kRowHeight});
        window->addSubview(row);
    }
    return window;
}

bool useFreeType(benchmark::State& state) {
    if (auto ft = graphics::FontMetrics::freetype()) {
        graphics::FontMetrics::setCurrent(ft);
        return true;
    }
    state.SkipWithError("no CJK font installed");
    return false;
}

// Making the 30 rows and laying them out once.
void BM_Build30RowsAndLayout(benchmark::State& state) {
    if (!useFreeType(state)) return;
    for (auto _ : state) {
        auto window = makeScreen();
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(window.get());
    }
}
BENCHMARK(BM_Build30RowsAndLayout)->Unit(benchmark::kMicrosecond);

// Rendering the laid-out screen at scale 2 (texts are laid out again while drawing).
void BM_Render30Rows320x568(benchmark::State& state) {
    if (!useFreeType(state)) return;
    auto window = makeScreen();
    window->layoutIfNeeded();
    for (auto _ : state) {
        graphics::Painter painter({320, 568}, 2);
        Renderer::render(*window, painter);
        benchmark::DoNotOptimize(painter.pixelAt({1, 1}));
    }
}
BENCHMARK(BM_Render30Rows320x568)->Unit(benchmark::kMillisecond);

// What a test pays to look at the screen: the dump of the visible tree.
void BM_Dump30Rows(benchmark::State& state) {
    if (!useFreeType(state)) return;
    auto window = makeScreen();
    test::Driver driver(window);
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.dump());
}
BENCHMARK(BM_Dump30Rows)->Unit(benchmark::kMicrosecond);

} // namespace
