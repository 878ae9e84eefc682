/*
 * Measures and draws label text through graphics::TextLayout. Plain text is one run in the label's
 * font and colour; attributed runs replace it, and m_text then holds their joined texts so the
 * emptiness checks and texts() see the same characters. sizeThatFits goes through
 * textRectForBounds, which caches plain-text sizes per thread, keyed by text, font, wrapping
 * width, line limit and font-metrics generation. Drawing and layoutForBounds lay out afresh each
 * time with the label's own line break mode and full bounds.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"

#include <cmath>
#include <functional>
#include <unordered_map>

namespace ui {

namespace {

// Table cells measure the same texts in the same fonts at the same widths on every reload.
struct LabelSizeKey {
    std::string text;
    graphics::Font font;
    double width; // the wrapping width, 0 for none
    int lines;
    // The FontMetrics generation when measured, so sizes taken under older metrics never match
    // again.
    std::uint64_t metrics;
    // Every field compares exactly; widths of 100 and 100.0001 are different keys.
    bool operator==(const LabelSizeKey&) const = default;
};

struct LabelSizeKeyHash {
    std::size_t operator()(const LabelSizeKey& k) const {
        // Parts are folded in a fixed order as h * 31 + part.
        std::size_t h = std::hash<std::string>()(k.text);
        for (std::size_t part : {std::hash<std::string>()(k.font.name), std::hash<double>()(k.font.size),
                                 std::hash<double>()(k.width), std::size_t(k.font.bold), std::size_t(k.lines),
                                 std::size_t(k.metrics)})
            h = h * 31 + part;
        return h;
    }
};

// Per thread, as layout is; emptied when full rather than kept in order of use.
std::unordered_map<LabelSizeKey, Size, LabelSizeKeyHash>& labelSizeCache() {
    // Each thread has its own map; nothing is shared between threads.
    thread_local std::unordered_map<LabelSizeKey, Size, LabelSizeKeyHash> cache;
    constexpr std::size_t kMaxLabelSizes = 4096;
    // Checked on every access: at 4096 entries the whole map is emptied before it is returned, so
    // the caller's insert starts a fresh map.
    if (cache.size() >= kMaxLabelSizes) cache.clear();
    return cache;
}

} // namespace

Label::Label(const Rect& frame) : View(frame) {
    // Labels take no touches and are not opaque by default.
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(std::string text) {
    m_text = std::move(text);
    // Without runs, the label's font and colour apply again.
    m_runs.reset();
    setNeedsLayout();
}

std::vector<TextRun> Label::attributedText() const {
    if (m_runs) return *m_runs;
    return {TextRun{m_text, m_font, m_textColor}};
}

void Label::setAttributedText(std::vector<TextRun> runs) {
    // Runs "ab" and "c" give the text "abc".
    m_text.clear();
    for (auto& r : runs)
        m_text += r.text;
    // While runs are set, m_font and m_textColor play no part in layout or drawing.
    m_runs = std::move(runs);
    setNeedsLayout();
}

void Label::setFont(const Font& font) {
    m_font = font;
    setNeedsLayout();
}

void Label::setTextColor(const Color& color) {
    // Colour does not change the measured size, so no layout is asked for.
    m_textColor = color;
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, as many lines as needed.
    m_numberOfLines = lines < 0 ? 0 : lines;
    setNeedsLayout();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    // The measured size ignores this mode, since textRectForBounds picks its own.
    m_lineBreakMode = mode;
}

std::vector<TextRun> Label::runsWithColor(std::optional<Color> color) const {
    // A copy; a given colour overrides every run's colour (highlight, disabled, shadow), none
    // keeps each run's own.
    std::vector<TextRun> runs = m_runs ? *m_runs : std::vector<TextRun>{TextRun{m_text, m_font, m_textColor}};
    if (color)
        for (auto& r : runs)
            r.color = *color;
    return runs;
}

Size Label::sizeThatFits(Size size) const {
    // Empty text measures 0×0 whatever size is offered.
    if (m_text.empty()) return {0, 0};
    const Rect text = textRectForBounds({0, 0, size.width, size.height}, m_numberOfLines);
    // Rounded up to whole points: 57.3×20.1 gives 58×21.
    return {std::ceil(text.width()), std::ceil(text.height())};
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    graphics::TextLayoutOptions options;
    // One line never wraps; more lines wrap at the width offered (when there is one).
    if (numberOfLines != 1 && bounds.width() > 0) options.maxWidth = bounds.width();
    options.numberOfLines = numberOfLines;
    // Set here regardless of m_lineBreakMode, so the measurement does not depend on it.
    options.lineBreakMode = numberOfLines == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    // Runs of their own are rare and not worth a key.
    if (m_runs) return {bounds.origin, graphics::TextLayout::layout(runsWithColor({}), options).size};
    // The bounds' height never enters this layout, so the key leaves it out.
    LabelSizeKey key{m_text, m_font, options.maxWidth, numberOfLines, graphics::FontMetrics::generation()};
    auto& cache = labelSizeCache();
    if (auto it = cache.find(key); it != cache.end()) return {bounds.origin, it->second};
    const Size size = graphics::TextLayout::layout(runsWithColor({}), options).size;
    cache.emplace(std::move(key), size);
    return {bounds.origin, size};
}

graphics::TextLayoutResult Label::layoutForBounds() const {
    graphics::TextLayoutOptions options;
    // Height and the label's own mode are used here, so truncated matches what draw shows.
    options.maxWidth = bounds().width();
    options.maxHeight = bounds().height();
    options.numberOfLines = m_numberOfLines;
    options.lineBreakMode = m_lineBreakMode;
    return graphics::TextLayout::layout(runsWithColor({}), options);
}

void Label::draw(graphics::Painter& painter) const {
    // No room, no text: a label laid out to nothing shows nothing.
    if (m_text.empty() || bounds().isEmpty()) return;
    drawTextInRect(painter, bounds());
}

void Label::drawTextInRect(graphics::Painter& painter, const Rect& rect) const {
    if (m_text.empty()) return;
    std::optional<Color> color;
    if (m_highlighted && m_highlightedTextColor) color = m_highlightedTextColor;
    // Disabled wins over highlight: gray at alpha 0.6 even when highlighted.
    if (!m_enabled) color = Color::gray().withAlpha(0.6);
    graphics::TextLayoutOptions options;
    options.maxWidth = rect.width();
    options.maxHeight = rect.height();
    options.numberOfLines = m_numberOfLines;
    options.lineBreakMode = m_lineBreakMode;
    const Rect& b = rect;
    // Drawn before the text so the text covers it; an unset or clear shadow colour draws none.
    if (m_textShadowColor && !m_textShadowColor->isClear()) {
        const auto shadow = graphics::TextLayout::layout(runsWithColor(m_textShadowColor), options);
        // Centred: rect height 44 and laid-out height 20 give y = top + 12; text taller than the
        // rect starts above its top.
        const double y = b.y() + (b.height() - shadow.size.height) / 2;
        painter.drawText(shadow, {b.x() + m_textShadowOffset.width, y + m_textShadowOffset.height},
                         m_alignment, b.width());
    }
    const auto layout = graphics::TextLayout::layout(runsWithColor(color), options);
    const double y = b.y() + (b.height() - layout.size.height) / 2;
    painter.drawText(layout, {b.x(), y}, m_alignment, b.width());
}

std::vector<std::string> Label::texts() const {
    // One string, the joined runs for attributed text.
    if (m_text.empty()) return {};
    return {m_text};
}

void Label::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    if (m_highlighted) out.push_back("highlighted");
    // Lays the text out again at each call.
    if (layoutForBounds().truncated) out.push_back("truncated");
}

} // namespace ui
