#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <string>
#include <vector>

namespace graphics {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A stretch of text with its own font and colour (the attributed runs of a label).
struct TextRun {
    std::string text;
    Font font;
    Color color = Color::black();
};

struct LaidOutFragment {
    std::string text; // UTF-8
    Font font;
    Color color;
    double x = 0; // from the line's left edge
    double width = 0;
};

struct LaidOutLine {
    std::vector<LaidOutFragment> fragments;
    double width = 0;
    double top = 0;      // from the top of the text
    double baseline = 0; // from the top of the text
    double height = 0;
};

struct TextLayoutResult {
    std::vector<LaidOutLine> lines;
    Size size; // width of the widest line, height of all lines
    bool truncated = false;
};

struct TextLayoutOptions {
    double maxWidth = 1e9;
    double maxHeight = 1e9;
    int numberOfLines = 0; // 0: no limit
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double lineSpacing = 0;
};

// One layout engine for measuring and drawing: greedy line breaking (by word where the
// text allows, by grapheme cluster otherwise; "\n" always breaks), truncation with "…".
class TextLayout {
public:
    static TextLayoutResult layout(const std::vector<TextRun>& runs, const TextLayoutOptions& options);
    static TextLayoutResult layout(const std::string& text, const Font& font,
                                   const TextLayoutOptions& options);
    // The platform's "bounding rect with size": the size of the text laid out within
    // maxSize (width wraps, height limits), without truncation marks.
    static Size boundingSize(const std::string& text, const Font& font, Size maxSize);
    // Width of one line of text, unwrapped.
    static double width(const std::string& text, const Font& font);
};

} // namespace graphics
