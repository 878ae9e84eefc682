#pragma once

#include "platform/foundation/Text.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace graphics {

class Painter;

// A box standing in a line in place of one character of the text: an inline picture keeps
// its room this way, whatever the character's own glyph would take.
struct RichTextPlaceholder {
    std::size_t index = 0; // UTF-16 index of the character it replaces
    double advance = 19;
    double ascent = 15;
    double descent = 0;
};

// A stretch of the text (UTF-16 units) drawn in a colour of its own.
struct RichTextColorRange {
    foundation::text::Range range;
    Color color;
};

struct RichTextLine {
    foundation::text::Range range; // UTF-16 units, the line end it stops at included
    double width = 0;              // typographic: every advance of the line, trailing blanks too
                                   // (which may reach past the width)
    double ascent = 0;             // the tallest of its characters and placeholders
    double descent = 0;
    std::size_t firstCluster = 0; // the line's clusters, for the position look-ups
    std::size_t endCluster = 0;
};

// The one layout of a rich text (text, inline placeholders, colours) for measuring, drawing
// and hit testing alike, so that what is measured is what is drawn and what a touch finds.
// Lines are filled greedily by word: a line takes whole words (up to where the Unicode rules
// let a line end, so a number or a word never splits) while their ink fits the width, the
// blanks after a word staying with it; a word wider than a whole line is cut between grapheme
// clusters, at least one a line. A line end ("\n", "\r", "\r\n", U+2028, U+2029) ends its
// line and belongs to it; a text that ends with one has no empty line after it.
// Lines stand at a fixed pitch, the first baseline a fixed distance below the top.
class RichTextLayout {
public:
    struct Style {
        Font font = Font::systemFont(14);
        double linePitch = 24;
        double firstBaseline = 15;
    };

    RichTextLayout() = default;
    RichTextLayout(std::string text, Style style, std::vector<RichTextPlaceholder> placeholders = {});

    const std::string& text() const { return m_text; }
    const Style& style() const { return m_style; }
    // In UTF-16 units.
    std::size_t length() const { return m_length; }

    // The lines at a width (the lines of the last width asked for are kept).
    const std::vector<RichTextLine>& lines(double width) const;
    double lineTop(std::size_t line) const { return m_style.linePitch * static_cast<double>(line); }
    double baseline(std::size_t line) const { return m_style.firstBaseline + lineTop(line); }

    // The x of the caret before the character at a UTF-16 index, from the line's start: 0
    // before the line, its width after it; an index inside a cluster rounds to its end.
    double offsetForIndex(const RichTextLine& line, std::size_t index) const;
    // The UTF-16 index of the caret position nearest to x in the line (never after its line
    // end).
    std::size_t indexForOffset(const RichTextLine& line, double x) const;

    struct PlacedPlaceholder {
        std::size_t placeholder; // index into the placeholders given
        double x;                // pen position from the line's start
    };
    std::vector<PlacedPlaceholder> placeholdersOf(const RichTextLine& line) const;
    const std::vector<RichTextPlaceholder>& placeholders() const { return m_placeholders; }

    // Draws the lines at a width with the top-left corner of the text at origin: the text in
    // the base colour, each coloured range (later ranges over earlier ones) in its own;
    // placeholders and line ends draw nothing.
    void draw(Painter& painter, Point origin, double width, const Color& base,
              const std::vector<RichTextColorRange>& colors = {}) const;

private:
    struct Cluster {
        std::uint32_t byteBegin; // it ends where the next begins
        std::uint32_t unitBegin; // UTF-16
        double advance;
        std::int32_t placeholder; // index into m_placeholders, -1 for none
        bool lineEnd;
        bool blank; // a space, which may hang past the width at a line's end
    };
    std::size_t byteEnd(std::size_t cluster) const {
        return cluster + 1 < m_clusters.size() ? m_clusters[cluster + 1].byteBegin : m_text.size();
    }
    // Whether a line may end after the cluster (asked of ICU once, when some line has to).
    bool breaksAfter(std::size_t cluster) const;
    double ascentOf(const Cluster& c) const;
    double descentOf(const Cluster& c) const;

    std::string m_text;
    Style m_style;
    std::vector<RichTextPlaceholder> m_placeholders;
    std::vector<Cluster> m_clusters;
    std::size_t m_length = 0;
    double m_fontAscent = 0;
    double m_fontDescent = 0;
    mutable bool m_haveLines = false;
    mutable double m_linesWidth = 0;
    mutable std::vector<RichTextLine> m_lines;
    mutable bool m_haveBreaks = false;
    mutable std::vector<bool> m_breakAfter;
};

} // namespace graphics
