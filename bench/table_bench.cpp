// A screen of 30 table rows with mixed Chinese and Latin text: a real TableView with
// subtitle cells inside a navigation stack, laid out (cells asked for, texts measured) and
// rendered, each beside its floor: the same rows done with FreeType, ICU and cairo alone. The
// raw layout walks each row's title and detail by grapheme clusters (ICU's character
// iterator, made once and given each text, as the app's layout does), measures them with
// FreeType and cuts the detail to the row's width with an ellipsis; the raw drawing makes the same 320 x 1864
// surface at scale 2 and draws what the screen shows (the white sheet, the bar with its title and hairline,
// each row's texts laid out again, its chevron and its separator).
#include "Suite.h"
#include "platform/graphics/FontFile.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <memory>
#include <string>
#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>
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
void table30RowsBuildAndLayout(benchmark::State& state) {
    if (!useFreeType(state)) return;
    std::size_t cells = 0;
    for (auto _ : state) {
        Screen screen(30, kThirtyRowsHeight);
        cells = screen.messages->table->visibleCells().size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
}

// The 30 rows laid out again, as when the list reloads: the cells come back from the pool,
// take their texts and are laid out.
void table30RowsLayout(benchmark::State& state) {
    if (!useFreeType(state)) return;
    Screen screen(30, kThirtyRowsHeight);
    auto table = screen.messages->table;
    for (auto _ : state) {
        table->reloadData();
        screen.window->layoutIfNeeded();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    if (table->visibleCells().size() != 30) state.SkipWithError("not every row was laid out");
}

// Rendering the laid-out 30 rows (and the bar) at scale 2.
void table30RowsRender(benchmark::State& state) {
    if (!useFreeType(state)) return;
    Screen screen(30, kThirtyRowsHeight);
    for (auto _ : state) {
        graphics::Painter painter({320, kThirtyRowsHeight}, 2);
        Renderer::render(*screen.window, painter);
        benchmark::DoNotOptimize(painter.pixelAt({1, 1}));
    }
}

// Scrolling a phone screen through 300 rows a page at a time: cells go back to the pool
// and come out again for the rows that come into view.
void tableScrollPage(benchmark::State& state) {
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

// The floor: FreeType's faces (the same font file, bold made by cairo as the app's is) and
// the rows' glyphs placed by hand.
class RawRows {
public:
    struct Run {
        std::vector<cairo_glyph_t> glyphs;
        double width = 0;
    };
    struct Row {
        Run title, detail;
    };

    RawRows() {
        const auto* file = graphics::FontFile::shared();
        if (!file || FT_Init_FreeType(&m_library) != 0) return;
        if (FT_New_Face(m_library, file->path().c_str(), 0, &m_face) != 0) return;
        m_regular = cairo_ft_font_face_create_for_ft_face(m_face, 0);
        m_bold = cairo_ft_font_face_create_for_ft_face(m_face, 0);
        cairo_ft_font_face_set_synthesize(m_bold, CAIRO_FT_SYNTHESIZE_BOLD);
        m_options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(m_options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(m_options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(m_options, CAIRO_ANTIALIAS_GRAY);
        UErrorCode status = U_ZERO_ERROR;
        m_clusters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) m_clusters.reset();
    }
    ~RawRows() {
        if (m_options) cairo_font_options_destroy(m_options);
        if (m_bold) cairo_font_face_destroy(m_bold);
        if (m_regular) cairo_font_face_destroy(m_regular);
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    bool ready() const { return m_regular != nullptr && m_clusters; }

    // The glyphs of a text at a size, from x, cut with "…" to fit maxWidth.
    Run layout(const std::string& text, double size, double x, double baseline, double maxWidth) {
        const double scale = size / m_face->units_per_EM;
        const auto advanceOf = [&](FT_UInt glyph) {
            FT_Fixed units = 0;
            FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE, &units);
            return static_cast<double>(units) * scale;
        };
        Run run;
        // Each cluster's advance and the number of its glyphs, so that a cut takes whole ones.
        std::vector<std::pair<double, std::size_t>> clusters;
        const char* s = text.data();
        const auto n = static_cast<int32_t>(text.size());
        UErrorCode status = U_ZERO_ERROR;
        UText* ut = utext_openUTF8(nullptr, s, n, &status);
        m_clusters->setText(ut, status);
        int32_t i = 0;
        for (int32_t end = m_clusters->next(); end != icu::BreakIterator::DONE; end = m_clusters->next()) {
            double width = 0;
            std::size_t glyphs = 0;
            while (i < end) {
                UChar32 c;
                U8_NEXT(s, i, end, c);
                const FT_UInt glyph = FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c < 0 ? 0xFFFD : c));
                const double advance = advanceOf(glyph);
                run.glyphs.push_back({glyph, x + run.width + width, baseline});
                width += advance;
                ++glyphs;
            }
            clusters.push_back({width, glyphs});
            run.width += width;
        }
        utext_close(ut);
        if (run.width > maxWidth) {
            const FT_UInt ellipsis = FT_Get_Char_Index(m_face, 0x2026);
            const double ellipsisWidth = advanceOf(ellipsis);
            while (!clusters.empty() && run.width + ellipsisWidth > maxWidth) {
                run.width -= clusters.back().first;
                run.glyphs.resize(run.glyphs.size() - clusters.back().second);
                clusters.pop_back();
            }
            run.glyphs.push_back({ellipsis, x + run.width, baseline});
            run.width += ellipsisWidth;
        }
        return run;
    }

    // The 30 rows of the screen, each title in one line, each detail cut to the row.
    std::vector<Row> layoutRows(int rows) {
        std::vector<Row> out;
        out.reserve(static_cast<std::size_t>(rows));
        const double room = 320 - kAccessoryRoom - 30;
        for (int i = 0; i < rows; ++i) {
            const double y = kBarBottom + i * kRowHeight;
            out.push_back({layout(kNames[i % 5], 17, 15, y + 27, room),
                           layout(kDetails[(i * 3) % 5], 14, 15, y + 46, room)});
        }
        return out;
    }

    void draw(cairo_t* cr, int rows) {
        cairo_set_font_options(cr, m_options);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
        cairo_rectangle(cr, 0, 0, 320, kBarBottom);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 178 / 255.0, 178 / 255.0, 178 / 255.0);
        cairo_rectangle(cr, 0, kBarBottom - 0.5, 320, 0.5);
        cairo_fill(cr);
        const Run title = layout("消息", 17, 0, 20 + 28, 320);
        showGlyphs(cr, m_bold, 17, title, 0, 0, 0, (320 - title.width) / 2);

        const auto laidOut = layoutRows(rows);
        for (int i = 0; i < rows; ++i) {
            const double y = kBarBottom + i * kRowHeight;
            showGlyphs(cr, m_bold, 17, laidOut[std::size_t(i)].title, 0, 0, 0, 0);
            showGlyphs(cr, m_regular, 14, laidOut[std::size_t(i)].detail, 0.33, 0.33, 0.33, 0);
            // The chevron, then the separator.
            const double cx = 320 - 15 - 8, cy = y + (kRowHeight - 13) / 2;
            cairo_set_source_rgb(cr, 199 / 255.0, 199 / 255.0, 204 / 255.0);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, cx + 1, cy + 1);
            cairo_line_to(cr, cx + 7, cy + 6.5);
            cairo_line_to(cr, cx + 1, cy + 12);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 200 / 255.0, 199 / 255.0, 204 / 255.0);
            cairo_rectangle(cr, 15, y + kRowHeight - 0.5, 305, 0.5);
            cairo_fill(cr);
        }
    }

private:
    static constexpr double kAccessoryRoom = 33;

    static void showGlyphs(cairo_t* cr, cairo_font_face_t* face, double size, const Run& run, double r,
                           double g, double b, double dx) {
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, size);
        cairo_set_source_rgb(cr, r, g, b);
        if (dx == 0) {
            cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
            return;
        }
        auto moved = run.glyphs;
        for (auto& glyph : moved)
            glyph.x += dx;
        cairo_show_glyphs(cr, moved.data(), static_cast<int>(moved.size()));
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::unique_ptr<icu::BreakIterator> m_clusters;
    cairo_font_face_t* m_regular = nullptr;
    cairo_font_face_t* m_bold = nullptr;
    cairo_font_options_t* m_options = nullptr;
};

void rawLayout30Rows(benchmark::State& state) {
    RawRows raw;
    if (!raw.ready()) return state.SkipWithError("no CJK font installed");
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.layoutRows(30));
}

void rawRender30Rows(benchmark::State& state) {
    RawRows raw;
    if (!raw.ready()) return state.SkipWithError("no CJK font installed");
    for (auto _ : state) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, int(kThirtyRowsHeight * 2));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        raw.draw(cr, 30);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[4]);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto us = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    bench::Suite suite;
    suite.add("BM_Table30RowsBuildAndLayout", table30RowsBuildAndLayout, us);
    suite.add("BM_Table30RowsLayout", table30RowsLayout, us);
    suite.add("BM_Raw30RowsLayout", rawLayout30Rows, us);
    suite.add("BM_Table30RowsRender", table30RowsRender, us);
    suite.add("BM_Raw30RowsRender", rawRender30Rows, us);
    suite.add("BM_TableScrollPage", tableScrollPage, us);
    suite.compare("table of 30 rows laid out / raw layout", "BM_Table30RowsLayout", "BM_Raw30RowsLayout",
                  1.3);
    suite.compare("table of 30 rows built and laid out / raw layout", "BM_Table30RowsBuildAndLayout",
                  "BM_Raw30RowsLayout");
    suite.compare("table of 30 rows rendered / raw drawing", "BM_Table30RowsRender", "BM_Raw30RowsRender",
                  1.3);
    return suite.run(argc, argv);
}
