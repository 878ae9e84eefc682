#include "platform/graphics/TextLayout.h"

#include "platform/graphics/FontMetrics.h"

#include <limits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace graphics {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr const char* kEllipsis = "\u2026";
constexpr char32_t kEllipsisCodePoint = 0x2026;

// One grapheme cluster of a paragraph: byte range in the whole text, the run it starts in.
struct Cluster {
    std::size_t begin;
    std::size_t end;
    std::size_t run;
    double width;
    bool space;
    bool breakAfter; // a line may end after it
};

struct Paragraph {
    std::size_t begin; // byte range in the whole text, without its "\n"
    std::size_t end;
    std::vector<Cluster> clusters;
    std::size_t runAtStart; // for the font of an empty paragraph
};

// A line as a range of clusters of one paragraph, before it becomes fragments.
struct LineRange {
    std::size_t paragraph;
    std::size_t first;
    std::size_t last; // one past
    bool endsParagraph;
};

struct Source {
    std::string text;
    std::vector<std::size_t> runStarts; // byte offset where each run begins
    const std::vector<TextRun>* runs;

    std::size_t runAt(std::size_t offset) const {
        std::size_t r = 0;
        while (r + 1 < runStarts.size() && runStarts[r + 1] <= offset)
            ++r;
        return r;
    }
};

// ICU iterators are costly to create: one of each per thread, reset for every paragraph.
icu::BreakIterator* iterator(bool lines) {
    thread_local std::unique_ptr<icu::BreakIterator> characters, lineBreaks;
    auto& slot = lines ? lineBreaks : characters;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(lines ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                         : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) slot.reset();
    }
    return slot.get();
}

// Every break position (byte offsets from the start of the slice) that the iterator gives.
std::vector<std::size_t> boundaries(bool lines, const char* text, std::size_t size) {
    std::vector<std::size_t> out;
    auto* it = iterator(lines);
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text, static_cast<int64_t>(size), &status);
    if (it && U_SUCCESS(status)) {
        it->setText(ut, status);
        if (U_SUCCESS(status))
            for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
                out.push_back(static_cast<std::size_t>(p));
    }
    utext_close(ut);
    if (out.empty() || out.back() != size) {
        // Without ICU, every code point is its own cluster and break opportunity.
        out.clear();
        for (std::size_t i = 0; i < size;) {
            UChar32 c;
            int32_t j = static_cast<int32_t>(i);
            U8_NEXT(text, j, static_cast<int32_t>(size), c);
            i = static_cast<std::size_t>(j);
            out.push_back(i);
        }
    }
    return out;
}

double advanceOf(const Source& src, std::size_t begin, std::size_t end, std::size_t run,
                 const FontMetrics& metrics) {
    double w = 0;
    const char* s = src.text.data();
    int32_t i = static_cast<int32_t>(begin);
    while (static_cast<std::size_t>(i) < end) {
        if (run + 1 < src.runStarts.size() && static_cast<std::size_t>(i) >= src.runStarts[run + 1])
            run = src.runAt(static_cast<std::size_t>(i));
        UChar32 c;
        U8_NEXT(s, i, static_cast<int32_t>(end), c);
        if (c < 0) c = 0xFFFD;
        w += metrics.advance(static_cast<char32_t>(c), (*src.runs)[run].font);
    }
    return w;
}

// Where lines may break is asked of ICU only when the paragraph is wider than wrapWidth: a
// paragraph that fits is one line whatever its breaks, and the line iterator was most of the
// cost of measuring a short label.
Paragraph buildParagraph(const Source& src, std::size_t begin, std::size_t end, LineBreakMode mode,
                         double wrapWidth, const FontMetrics& metrics) {
    Paragraph p{begin, end, {}, src.runAt(begin)};
    const char* base = src.text.data() + begin;
    const std::size_t size = end - begin;
    if (size == 0) return p;
    const auto clusterEnds = boundaries(false, base, size);
    p.clusters.reserve(clusterEnds.size());
    std::size_t start = 0;
    double total = 0;
    for (std::size_t e : clusterEnds) {
        Cluster c{begin + start, begin + e, src.runAt(begin + start), 0, false, true};
        c.width = advanceOf(src, c.begin, c.end, c.run, metrics);
        total += c.width;
        UChar32 first;
        int32_t i = 0;
        U8_NEXT(base + start, i, static_cast<int32_t>(e - start), first);
        c.space = first >= 0 && u_isWhitespace(first);
        p.clusters.push_back(c);
        start = e;
    }
    if (mode == LineBreakMode::CharWrap || total <= wrapWidth) return p;
    const auto breaks = boundaries(true, base, size);
    std::size_t nextBreak = 0;
    for (Cluster& c : p.clusters) {
        const std::size_t e = c.end - begin;
        while (nextBreak < breaks.size() && breaks[nextBreak] < e)
            ++nextBreak;
        c.breakAfter = nextBreak < breaks.size() && breaks[nextBreak] == e;
    }
    return p;
}

double widthOf(const std::vector<Cluster>& cs, std::size_t first, std::size_t last) {
    double w = 0;
    for (std::size_t i = first; i < last; ++i)
        w += cs[i].width;
    return w;
}

// Greedy breaking of one paragraph: whole words while they fit, a word wider than the line
// by clusters, and at least one cluster per line so that the loop always moves on.
void breakParagraph(const Paragraph& p, std::size_t index, double maxWidth, std::vector<LineRange>& out) {
    const auto& cs = p.clusters;
    if (cs.empty()) {
        out.push_back({index, 0, 0, true});
        return;
    }
    std::size_t lineStart = 0;
    double lineWidth = 0; // including trailing spaces
    std::size_t i = 0;
    while (i < cs.size()) {
        std::size_t wordEnd = i;
        while (wordEnd < cs.size() && !cs[wordEnd].breakAfter)
            ++wordEnd;
        wordEnd = std::min(wordEnd + 1, cs.size());
        std::size_t inkEnd = wordEnd;
        while (inkEnd > i && cs[inkEnd - 1].space)
            --inkEnd;
        const double ink = widthOf(cs, i, inkEnd);
        const double full = ink + widthOf(cs, inkEnd, wordEnd);
        if (inkEnd == i || lineWidth + ink <= maxWidth + kEpsilon) {
            lineWidth += full;
            i = wordEnd;
            continue;
        }
        if (lineStart != i) {
            out.push_back({index, lineStart, i, false});
            lineStart = i;
            lineWidth = 0;
            continue; // the word gets a fresh line
        }
        // Wider than a whole line: break it between clusters.
        for (; i < inkEnd; ++i) {
            if (lineStart != i && lineWidth + cs[i].width > maxWidth + kEpsilon) {
                out.push_back({index, lineStart, i, false});
                lineStart = i;
                lineWidth = 0;
            }
            lineWidth += cs[i].width;
        }
        lineWidth += widthOf(cs, inkEnd, wordEnd);
        i = wordEnd;
    }
    out.push_back({index, lineStart, cs.size(), true});
}

// What a line shows: clusters of its paragraph, or the ellipsis in the font of a run.
struct Item {
    bool ellipsis;
    std::size_t index; // cluster, or run for the ellipsis
};

std::vector<Item> clusterItems(std::size_t first, std::size_t last) {
    std::vector<Item> items;
    items.reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        items.push_back({false, i});
    return items;
}

// The last shown line of a cut text: the rest of its paragraph from `first`, cut to the
// width at the tail, head or middle with "…" (or cut without a mark for Clip).
std::vector<Item> truncate(const Paragraph& p, std::size_t first, bool restOfParagraphHidden,
                           LineBreakMode mode, double maxWidth, double ellipsisWidth,
                           std::size_t ellipsisRun) {
    const auto& cs = p.clusters;
    std::size_t last = cs.size();
    while (last > first && cs[last - 1].space)
        --last;
    Item ellipsis{true, ellipsisRun};

    if (mode == LineBreakMode::Clip) {
        double w = 0;
        std::size_t end = first;
        while (end < last && (end == first || w + cs[end].width <= maxWidth + kEpsilon))
            w += cs[end++].width;
        return clusterItems(first, end);
    }
    const double available = maxWidth - ellipsisWidth;
    // Only later paragraphs are cut: the mark goes at the end whatever the mode.
    if (!restOfParagraphHidden) mode = LineBreakMode::TruncateTail;

    if (mode == LineBreakMode::TruncateHead) {
        double w = 0;
        std::size_t begin = last;
        while (begin > first && w + cs[begin - 1].width <= available + kEpsilon)
            w += cs[--begin].width;
        while (begin < last && cs[begin].space)
            ++begin;
        if (begin < last) ellipsis.index = cs[begin].run;
        auto items = clusterItems(begin, last);
        items.insert(items.begin(), ellipsis);
        return items;
    }
    std::size_t head = first, tail = last;
    double w = 0;
    if (mode == LineBreakMode::TruncateMiddle) {
        // Take from both ends in turn while they fit.
        bool headFull = false, tailFull = false, fromHead = true;
        while (head < tail && !(headFull && tailFull)) {
            if (fromHead && !headFull) {
                if (w + cs[head].width <= available + kEpsilon)
                    w += cs[head++].width;
                else
                    headFull = true;
            } else if (!fromHead && !tailFull) {
                if (w + cs[tail - 1].width <= available + kEpsilon)
                    w += cs[--tail].width;
                else
                    tailFull = true;
            }
            fromHead = !fromHead;
        }
    } else {
        while (head < last && w + cs[head].width <= available + kEpsilon)
            w += cs[head++].width;
    }
    while (head > first && cs[head - 1].space)
        --head;
    if (head > first) ellipsis.index = cs[head - 1].run;
    auto items = clusterItems(first, head);
    items.push_back(ellipsis);
    if (mode == LineBreakMode::TruncateMiddle) {
        while (tail < last && cs[tail].space)
            ++tail;
        auto rest = clusterItems(tail, last);
        items.insert(items.end(), rest.begin(), rest.end());
    }
    return items;
}

LaidOutLine makeLine(const Source& src, const Paragraph& p, const std::vector<Item>& items,
                     const FontMetrics& metrics) {
    LaidOutLine line;
    double ascent = 0, descent = 0;
    std::size_t lastRun = std::numeric_limits<std::size_t>::max();
    for (const Item& item : items) {
        const std::size_t run = item.ellipsis ? item.index : p.clusters[item.index].run;
        const TextRun& r = (*src.runs)[run];
        std::string text;
        double width;
        if (item.ellipsis) {
            text = kEllipsis;
            width = metrics.advance(kEllipsisCodePoint, r.font);
        } else {
            const Cluster& c = p.clusters[item.index];
            text = src.text.substr(c.begin, c.end - c.begin);
            width = c.width;
        }
        if (run == lastRun) {
            line.fragments.back().text += text;
            line.fragments.back().width += width;
        } else {
            line.fragments.push_back({std::move(text), r.font, r.color, line.width, width});
            ascent = std::max(ascent, metrics.ascent(r.font));
            descent = std::max(descent, metrics.descent(r.font));
            lastRun = run;
        }
        line.width += width;
    }
    if (line.fragments.empty()) {
        const Font& f = (*src.runs)[p.runAtStart].font;
        ascent = metrics.ascent(f);
        descent = metrics.descent(f);
    }
    line.height = ascent + descent;
    line.baseline = ascent;
    return line;
}

} // namespace

TextLayoutResult TextLayout::layout(const std::vector<TextRun>& runs, const TextLayoutOptions& options) {
    TextLayoutResult result;
    Source src;
    src.runs = &runs;
    for (const auto& r : runs) {
        src.runStarts.push_back(src.text.size());
        src.text += r.text;
    }
    if (src.text.empty()) return result;

    const FontMetrics& metrics = FontMetrics::current();
    const double maxWidth = options.maxWidth > 0 ? options.maxWidth : std::numeric_limits<double>::infinity();
    const double maxHeight =
        options.maxHeight > 0 ? options.maxHeight : std::numeric_limits<double>::infinity();

    // One line that is cut shows its paragraph from the start whatever the breaks: they are
    // not needed.
    const bool cutToOneLine = options.numberOfLines == 1 &&
                              options.lineBreakMode != LineBreakMode::WordWrap &&
                              options.lineBreakMode != LineBreakMode::CharWrap;
    const double wrapWidth = cutToOneLine ? std::numeric_limits<double>::infinity() : maxWidth;
    // Paragraphs end at "\n", "\r\n" and "\r".
    std::vector<Paragraph> paragraphs;
    std::vector<LineRange> ranges;
    for (std::size_t pos = 0;;) {
        std::size_t end = src.text.find_first_of("\r\n", pos);
        const bool last = end == std::string::npos;
        if (last) end = src.text.size();
        paragraphs.push_back(buildParagraph(src, pos, end, options.lineBreakMode, wrapWidth, metrics));
        breakParagraph(paragraphs.back(), paragraphs.size() - 1, maxWidth, ranges);
        if (last) break;
        pos = end + 1;
        if (src.text[end] == '\r' && pos < src.text.size() && src.text[pos] == '\n') ++pos;
    }

    // How many lines are shown: the line limit, then as many as fit the height (at least one).
    std::size_t shown = ranges.size();
    if (options.numberOfLines > 0) shown = std::min(shown, static_cast<std::size_t>(options.numberOfLines));

    double top = 0;
    for (std::size_t n = 0; n < shown; ++n) {
        const LineRange& r = ranges[n];
        const Paragraph& p = paragraphs[r.paragraph];
        std::size_t last = r.last;
        // A line that wraps hangs its trailing spaces past the edge.
        if (!r.endsParagraph)
            while (last > r.first && p.clusters[last - 1].space)
                --last;
        LaidOutLine line = makeLine(src, p, clusterItems(r.first, last), metrics);
        const double lineTop = n == 0 ? 0 : top + options.lineSpacing;
        if (n > 0 && lineTop + line.height > maxHeight + kEpsilon) {
            shown = n;
            break;
        }
        line.top = lineTop;
        line.baseline += lineTop;
        top = lineTop + line.height;
        result.lines.push_back(std::move(line));
    }

    if (shown < ranges.size()) {
        result.truncated = true;
        const auto mode = options.lineBreakMode;
        if (mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap) {
            // The last shown line takes the rest of its paragraph, cut to the width.
            const LineRange& r = ranges[shown - 1];
            const Paragraph& p = paragraphs[r.paragraph];
            const std::size_t ellipsisRun =
                p.clusters.empty() ? p.runAtStart : p.clusters[std::min(r.first, p.clusters.size() - 1)].run;
            const double ellipsisWidth = metrics.advance(kEllipsisCodePoint, runs[ellipsisRun].font);
            const auto items =
                truncate(p, r.first, !r.endsParagraph, mode, maxWidth, ellipsisWidth, ellipsisRun);
            LaidOutLine& old = result.lines.back();
            LaidOutLine line = makeLine(src, p, items, metrics);
            line.top = old.top;
            line.baseline += old.top;
            old = std::move(line);
        }
    }

    for (const auto& line : result.lines) {
        result.size.width = std::max(result.size.width, line.width);
        result.size.height = line.top + line.height;
    }
    return result;
}

TextLayoutResult TextLayout::layout(const std::string& text, const Font& font,
                                    const TextLayoutOptions& options) {
    return layout(std::vector<TextRun>{TextRun{text, font, Color::black()}}, options);
}

Size TextLayout::boundingSize(const std::string& text, const Font& font, Size maxSize) {
    TextLayoutOptions options;
    options.maxWidth = maxSize.width;
    options.maxHeight = maxSize.height;
    return layout(text, font, options).size;
}

double TextLayout::width(const std::string& text, const Font& font) {
    TextLayoutOptions options;
    options.maxWidth = 0;
    options.maxHeight = 0;
    return layout(text, font, options).size.width;
}

} // namespace graphics
