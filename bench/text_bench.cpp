// The raw text and drawing work a screen of table rows needs: glyph advances from
// FreeType, line breaking, and cairo filling and drawing glyphs on a phone-sized surface.
#include "platform/graphics/FontFile.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextLayout.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <string>
#include <unicode/utf8.h>
#include <vector>

namespace {

using namespace graphics;

// Mixed Chinese and Latin text with digits and punctuation; the advance benchmarks decode it to
// code points once, before timing.
const std::string kParagraph =
    "今天下午三点在学校操场举行秋季运动会，请各位家长 please arrive by 2:45 pm, "
    "带好孩子的运动服和水杯。Class 3-2 的同学在东门集合，如有问题请联系班主任 Ms. Wang "
    "(phone 138-0000-1234)。谢谢大家的配合！";

// U8_NEXT moves i past each UTF-8 sequence and sets c negative on malformed bytes, which become
// U+FFFD, so each step yields one code point and the loop always advances.
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
        UChar32 c;
        U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
        out.push_back(static_cast<char32_t>(c < 0 ? 0xFFFD : c));
    }
    return out;
}

struct Row {
    std::string title;
    std::string detail;
};

// Thirty rows cycle the names by i % 5 and the details by (i * 3) % 5, so row 1 gets name 1 and
// detail 3, and row 2 gets name 2 and detail 1; because 3 and 5 share no factor, every five rows
// use each detail once.
std::vector<Row> rows() {
    std::vector<Row> out;
    const char* names[] = {"王老师", "Li Ming 的家长", "三年级二班", "School Office 校办", "张同学"};
    const char* details[] = {
        "明天的数学作业是第 35 页练习题 1-6，请家长签字。",
        "Thanks, 我们会准时到的 see you tomorrow!",
        "期中考试成绩已发布，请登录查看 details in the app.",
        "Reminder: 周五下午放学时间提前到 3:30，请安排接送。",
        "老师好，孩子今天发烧了 38.5°C，请假一天。",
    };
    for (int i = 0; i < 30; ++i)
        out.push_back({names[i % 5], details[(i * 3) % 5]});
    return out;
}

// Callers must return on false: after this check they dereference FontMetrics::freetype() or open
// FontFile::shared().
bool haveFont(benchmark::State& state) {
    if (FontMetrics::freetype()) return true;
    state.SkipWithError("no CJK font installed");
    return false;
}

// FreeType itself: one advance lookup per code point, no cache.
void BM_FreeTypeAdvancesUncached(benchmark::State& state) {
    if (!haveFont(state)) return;
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    FT_New_Face(library, FontFile::shared()->path().c_str(), 0, &face);
    // The size is in 26.6 fixed point, so 17 * 64 at 72 dpi gives 17 pixels per em; the advances
    // summed below are only kept to hold the loop's work.
    FT_Set_Char_Size(face, 0, 17 * 64, 72, 72);
    const auto text = codePoints(kParagraph);
    for (auto _ : state) {
        FT_Fixed total = 0;
        for (char32_t c : text) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
    }
    // Items are code points, so the per-item rate is one advance lookup and lines up with the
    // cached benchmark below.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAdvancesUncached);

// The metrics the layout uses: FreeType behind a per-code-point cache.
void BM_FreeTypeMetricsAdvances(benchmark::State& state) {
    if (!haveFont(state)) return;
    const auto& metrics = *FontMetrics::freetype();
    const auto text = codePoints(kParagraph);
    const Font font = Font::systemFont(17);
    for (auto _ : state) {
        double total = 0;
        for (char32_t c : text)
            total += metrics.advance(c, font);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FreeTypeMetricsAdvances);

// 30 table rows: a one-line bold title and a two-line detail truncated at the tail.
void BM_TextLayout30Rows(benchmark::State& state) {
    if (!haveFont(state)) return;
    // setCurrent hands back the metrics it replaces; they are restored at the end so later
    // benchmarks in the process see the old ones, and the early return above comes before any
    // switch.
    auto previous = FontMetrics::setCurrent(FontMetrics::freetype());
    const auto data = rows();
    TextLayoutOptions title;
    title.maxWidth = 240;
    title.numberOfLines = 1;
    title.lineBreakMode = LineBreakMode::TruncateTail;
    // The detail keeps the title's 240-point width and tail truncation and differs only in
    // allowing two lines.
    TextLayoutOptions detail = title;
    detail.numberOfLines = 2;
    for (auto _ : state) {
        for (const auto& row : data) {
            benchmark::DoNotOptimize(TextLayout::layout(row.title, Font::boldSystemFont(17), title));
            benchmark::DoNotOptimize(TextLayout::layout(row.detail, Font::systemFont(14), detail));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    FontMetrics::setCurrent(previous);
}
BENCHMARK(BM_TextLayout30Rows);

// A 320x568 screen at scale 2: background, 30 row fills and separators, and the texts of
// the rows laid out beforehand, so that only cairo's work is measured.
void BM_CairoFillAndText320x568(benchmark::State& state) {
    if (!haveFont(state)) return;
    auto previous = FontMetrics::setCurrent(FontMetrics::freetype());
    const auto data = rows();
    TextLayoutOptions options;
    options.maxWidth = 240;
    options.numberOfLines = 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    // Layout happens before the timed loop, and here each detail is limited to one line.
    std::vector<TextLayoutResult> titles, details;
    for (const auto& row : data) {
        titles.push_back(TextLayout::layout(row.title, Font::boldSystemFont(17), options));
        details.push_back(TextLayout::layout(row.detail, Font::systemFont(14), options));
    }
    constexpr double kRowHeight = 60;
    for (auto _ : state) {
        Painter painter({320, 568}, 2);
        painter.fillRect({0, 0, 320, 568}, Color::white());
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Rows start at y = 0 and are 60 points tall, so row 9 starts at 540 and only partly
            // fits the 568-point surface, while rows 10 to 29 start at 600 or lower and lie wholly
            // outside it.
            const double y = static_cast<double>(i) * kRowHeight;
            painter.fillRect({10, y + 8, 44, 44}, Color::hex(0x4A90E2), 6);
            painter.drawText(titles[i], {64, y + 8});
            painter.drawText(details[i], {64, y + 32});
            // A 0.5-wide line centred at y + 59.75 covers y + 59.5 to y + 60, inside the row,
            // which at scale 2 is exactly one device pixel row.
            painter.drawLine({64, y + kRowHeight - 0.25}, {320, y + kRowHeight - 0.25}, Color::lightGray(),
                             0.5);
        }
        // Reading one pixel uses the painter's result, so the drawing can't be dropped.
        benchmark::DoNotOptimize(painter.pixelAt({1, 1}));
    }
    FontMetrics::setCurrent(previous);
}
BENCHMARK(BM_CairoFillAndText320x568)->Unit(benchmark::kMillisecond);

} // namespace
