#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

using graphics::Font;
using graphics::LineBreakMode;
using graphics::TextAlignment;
using graphics::TextRun;

// Read-only text: one string in one font and colour, or attributed runs. The text is
// centred vertically in the bounds and laid out by graphics::TextLayout, the same layout
// that sizeThatFits measures.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});
    static std::shared_ptr<Label> create(const Rect& frame = {}) { return std::make_shared<Label>(frame); }

    // Setting the text drops attributed runs; attributedText() of a plain text is one run.
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    std::vector<TextRun> attributedText() const;
    void setAttributedText(std::vector<TextRun> runs);
    bool hasAttributedText() const { return m_runs.has_value(); }

    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    const std::optional<Color>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color> color) { m_highlightedTextColor = color; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    const std::optional<Color>& shadowColor() const { return m_textShadowColor; }
    void setShadowColor(std::optional<Color> color) { m_textShadowColor = color; }
    Size textShadowOffset() const { return m_textShadowOffset; }
    void setTextShadowOffset(Size offset) { m_textShadowOffset = offset; }

    // The text as drawn in the current bounds (lines, truncation).
    graphics::TextLayoutResult layoutForBounds() const;

    // The natural size: textRectForBounds' size, rounded up.
    Size sizeThatFits(Size size) const override;
    void draw(graphics::Painter& painter) const override;
    // What a label with a text box of its own changes: where the text is drawn (centred
    // vertically in rect; draw() gives the bounds), and the rectangle its text needs within
    // bounds (a width of 0 does not wrap) with a line limit, which sizeThatFits asks.
    virtual void drawTextInRect(graphics::Painter& painter, const Rect& rect) const;
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    std::string className() const override { return "Label"; }
    std::vector<std::string> texts() const override;
    void describeState(std::vector<std::string>& out) const override;

private:
    std::vector<TextRun> runsWithColor(std::optional<Color> color) const;

    std::string m_text;
    std::optional<std::vector<TextRun>> m_runs;
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    std::optional<Color> m_highlightedTextColor;
    bool m_highlighted = false;
    bool m_enabled = true;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    std::optional<Color> m_textShadowColor;
    Size m_textShadowOffset{0, -1};
};

} // namespace ui
