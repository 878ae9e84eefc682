#include "platform/graphics/RichTextLayout.h"

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <unicode/utf8.h>

namespace graphics {

namespace {

constexpr double kWidthSlack = 1e-6;

bool isLineEnd(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

bool isBlankCodePoint(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Characters that never join a neighbour in a grapheme cluster: printable ASCII, the line
// feed, CJK ideographs and the common CJK and full-width punctuation. A text made of these
// alone (most of the circle's texts) is one cluster per character, without asking ICU.
bool standsAlone(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || c == '\n' || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0x3000 && c <= 0x3029) || (c >= 0xFF01 && c <= 0xFF5E) || (c >= 0x2010 && c <= 0x2027);
}

} // namespace

RichTextLayout::RichTextLayout(std::string text, Style style, std::vector<RichTextPlaceholder> placeholders)
    : m_text(std::move(text)), m_style(std::move(style)), m_placeholders(std::move(placeholders)) {
    const FontMetrics& metrics = FontMetrics::current();
    m_fontAscent = metrics.ascent(m_style.font);
    m_fontDescent = metrics.descent(m_style.font);
    // Placeholders in text order, each with its position in the list given.
    std::vector<std::pair<std::size_t, std::int32_t>> boxes;
    boxes.reserve(m_placeholders.size());
    for (std::size_t i = 0; i < m_placeholders.size(); ++i)
        boxes.emplace_back(m_placeholders[i].index, static_cast<std::int32_t>(i));
    std::sort(boxes.begin(), boxes.end());
    std::size_t nextBox = 0;

    const char* s = m_text.data();
    const auto size = static_cast<int32_t>(m_text.size());
    bool simple = true;
    std::size_t codePoints = 0;
    for (int32_t i = 0; i < size; ++codePoints) {
        UChar32 c;
        U8_NEXT(s, i, size, c);
        simple = simple && c >= 0 && standsAlone(static_cast<char32_t>(c));
    }
    std::vector<std::size_t> boundaries;
    if (!simple) boundaries = foundation::text::graphemeBoundaries(m_text);

    m_clusters.reserve(simple ? codePoints : boundaries.size());
    std::size_t units = 0;
    std::size_t nextBoundary = 1;
    for (int32_t i = 0; i < size;) {
        Cluster cluster{
            static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(units), 0, -1, false, false};
        const std::size_t end = simple ? 0 : boundaries[nextBoundary++];
        bool first = true;
        do {
            UChar32 c;
            U8_NEXT(s, i, size, c);
            const char32_t cp = c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c);
            while (nextBox < boxes.size() && boxes[nextBox].first < units)
                ++nextBox; // a placeholder inside a surrogate pair stands for nothing
            if (first && isLineEnd(cp)) cluster.lineEnd = true;
            if (first && isBlankCodePoint(cp)) cluster.blank = true;
            if (nextBox < boxes.size() && boxes[nextBox].first == units) {
                cluster.placeholder = boxes[nextBox].second;
                cluster.blank = false; // it stands for a picture
                cluster.advance += m_placeholders[static_cast<std::size_t>(cluster.placeholder)].advance;
                while (nextBox < boxes.size() && boxes[nextBox].first == units)
                    ++nextBox;
            } else if (!cluster.lineEnd) {
                cluster.advance += metrics.advance(cp, m_style.font);
            }
            units += cp >= 0x10000 ? 2 : 1;
            first = false;
        } while (!simple && static_cast<std::size_t>(i) < end);
        m_clusters.push_back(cluster);
    }
    m_length = units;
}

double RichTextLayout::ascentOf(const Cluster& c) const {
    return c.placeholder >= 0 ? m_placeholders[static_cast<std::size_t>(c.placeholder)].ascent : m_fontAscent;
}

double RichTextLayout::descentOf(const Cluster& c) const {
    return c.placeholder >= 0 ? m_placeholders[static_cast<std::size_t>(c.placeholder)].descent
                              : m_fontDescent;
}

bool RichTextLayout::breaksAfter(std::size_t cluster) const {
    if (!m_haveBreaks) {
        m_haveBreaks = true;
        const auto boundaries = foundation::text::lineBreakBoundaries(m_text);
        m_breakAfter.assign(m_clusters.size(), false);
        std::size_t b = 0;
        for (std::size_t k = 0; k < m_clusters.size(); ++k) {
            const std::size_t end = byteEnd(k);
            while (b < boundaries.size() && boundaries[b] < end)
                ++b;
            m_breakAfter[k] = b < boundaries.size() && boundaries[b] == end;
        }
        // A placeholder stands for a picture, which may start a line as an ideograph may (the
        // rules see only the blank it replaces, which keeps to what is before it).
        for (std::size_t k = 1; k < m_clusters.size(); ++k)
            if (m_clusters[k].placeholder >= 0) m_breakAfter[k - 1] = true;
    }
    return m_breakAfter[cluster];
}

const std::vector<RichTextLine>& RichTextLayout::lines(double width) const {
    if (m_haveLines && m_linesWidth == width) return m_lines;
    m_haveLines = true;
    m_linesWidth = width;
    m_lines.clear();
    const std::size_t n = m_clusters.size();
    double total = 0;
    for (const Cluster& c : m_clusters)
        total += c.advance;
    // Where lines may break is asked of ICU only when some line has to: a text that fits
    // ends its lines at its line ends alone.
    const bool fits = total <= width + kWidthSlack;
    const auto take = [this](RichTextLine& line, std::size_t k) {
        const Cluster& c = m_clusters[k];
        line.width += c.advance;
        line.ascent = std::max(line.ascent, ascentOf(c));
        line.descent = std::max(line.descent, descentOf(c));
    };
    for (std::size_t i = 0; i < n;) {
        RichTextLine line;
        line.firstCluster = i;
        bool ended = false;
        while (i < n && !ended) {
            // The word from i: up to the next place a line may end (its blanks with it).
            std::size_t end = i;
            while (end + 1 < n && !m_clusters[end].lineEnd && (fits || !breaksAfter(end)))
                ++end;
            ++end;
            ended = m_clusters[end - 1].lineEnd;
            std::size_t inkEnd = ended ? end - 1 : end;
            while (inkEnd > i && m_clusters[inkEnd - 1].blank)
                --inkEnd;
            double ink = 0;
            for (std::size_t k = i; k < inkEnd; ++k)
                ink += m_clusters[k].advance;
            if (line.width + ink <= width + kWidthSlack) {
                // The word fits; blanks after it stay on the line, past the width if need be.
                for (; i < end; ++i)
                    take(line, i);
                continue;
            }
            ended = false;
            if (i > line.firstCluster) break; // the word starts the next line
            // A word wider than a whole line is cut between clusters, one at least a line.
            while (i < inkEnd &&
                   (i == line.firstCluster || line.width + m_clusters[i].advance <= width + kWidthSlack))
                take(line, i++);
            break;
        }
        line.endCluster = i;
        const std::size_t begin = m_clusters[line.firstCluster].unitBegin;
        const std::size_t stop = i < n ? m_clusters[i].unitBegin : m_length;
        line.range = {begin, stop - begin};
        m_lines.push_back(line);
    }
    return m_lines;
}

double RichTextLayout::offsetForIndex(const RichTextLine& line, std::size_t index) const {
    double pen = 0;
    for (std::size_t k = line.firstCluster; k < line.endCluster; ++k) {
        if (m_clusters[k].unitBegin >= index) return pen;
        pen += m_clusters[k].advance;
    }
    return pen;
}

std::size_t RichTextLayout::indexForOffset(const RichTextLine& line, double x) const {
    double pen = 0;
    for (std::size_t k = line.firstCluster; k < line.endCluster; ++k) {
        const Cluster& c = m_clusters[k];
        if (c.lineEnd || x < pen + c.advance / 2) return c.unitBegin;
        pen += c.advance;
    }
    return line.range.end();
}

std::vector<RichTextLayout::PlacedPlaceholder>
RichTextLayout::placeholdersOf(const RichTextLine& line) const {
    std::vector<PlacedPlaceholder> out;
    double pen = 0;
    for (std::size_t k = line.firstCluster; k < line.endCluster; ++k) {
        const Cluster& c = m_clusters[k];
        if (c.placeholder >= 0) out.push_back({static_cast<std::size_t>(c.placeholder), pen});
        pen += c.advance;
    }
    return out;
}

void RichTextLayout::draw(Painter& painter, Point origin, double width, const Color& base,
                          const std::vector<RichTextColorRange>& colors) const {
    const auto colorAt = [&](std::size_t unit) -> const Color& {
        for (auto it = colors.rbegin(); it != colors.rend(); ++it)
            if (unit >= it->range.location && unit < it->range.end()) return it->color;
        return base;
    };
    TextLayoutResult result;
    const auto& all = lines(width);
    for (std::size_t n = 0; n < all.size(); ++n) {
        const RichTextLine& line = all[n];
        LaidOutLine out;
        out.baseline = baseline(n);
        out.top = lineTop(n);
        out.width = line.width;
        out.height = line.ascent + line.descent;
        double pen = 0;
        bool open = false; // whether the last fragment may take the next cluster
        for (std::size_t k = line.firstCluster; k < line.endCluster; ++k) {
            const Cluster& c = m_clusters[k];
            if (c.placeholder >= 0 || c.lineEnd) {
                open = false;
            } else {
                const Color& color = colorAt(c.unitBegin);
                const std::size_t bytes = byteEnd(k) - c.byteBegin;
                if (open && out.fragments.back().color == color) {
                    out.fragments.back().text.append(m_text, c.byteBegin, bytes);
                    out.fragments.back().width += c.advance;
                } else {
                    out.fragments.push_back(
                        {m_text.substr(c.byteBegin, bytes), m_style.font, color, pen, c.advance});
                    open = true;
                }
            }
            pen += c.advance;
        }
        result.lines.push_back(std::move(out));
    }
    painter.drawText(result, origin);
}

} // namespace graphics
