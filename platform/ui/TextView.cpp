/*
 * A multi-line, word-wrapped text editor view. contentSize, shownText and draw all lay the text
 * out afresh through layoutText, so they agree on where lines fall. Scrolling is only a vertical
 * content offset, which scrollToEnd sets after every accepted edit. Editing follows the text
 * field's path: the delegate approves beginning and ending, the TextInput calls funnel into
 * edit(), and then textViewDidChange runs and the change notification is posted. Unlike the field,
 * it sends no control events and does not clear when editing begins.
 */
#include "platform/ui/TextView.h"

#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/TextNotifications.h"

#include <algorithm>

namespace ui {

TextView::TextView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
}

void TextView::setText(std::string text) {
    m_text = std::move(text);
    m_marked.reset();
    m_selection = {textediting::utf16Length(m_text), 0};
    // Layout is marked dirty, but neither the delegate nor observers are told of a text set in
    // code.
    setNeedsLayout();
}

void TextView::setFont(const Font& font) {
    m_font = font;
    setNeedsLayout();
}

void TextView::setSelectedRange(TextRange range) {
    m_selection = textediting::clamp(m_text, range);
    // Unlike the text field, this tells the delegate, even when clamping leaves the range
    // unchanged.
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

graphics::TextLayoutResult TextView::layoutText() const {
    graphics::TextLayoutOptions options;
    options.maxWidth =
        std::max(0.0, bounds().width() - m_inset.left - m_inset.right - 2 * kLineFragmentPadding);
    options.lineBreakMode = LineBreakMode::WordWrap;
    return graphics::TextLayout::layout({graphics::TextRun{m_text, m_font, m_textColor}}, options);
}

Size TextView::contentSize() const {
    const double lineHeight = graphics::FontMetrics::current().lineHeight(m_font);
    // A text ending in a line break has an empty last line, where the caret stands.
    const double h = m_text.empty() ? lineHeight : layoutText().size.height;
    // The content is at least one line high, even when empty, plus the top and bottom insets.
    return {bounds().width(), std::max(h, lineHeight) + m_inset.top + m_inset.bottom};
}

void TextView::scrollToEnd() {
    const double overflow = contentSize().height - bounds().height();
    // When the content fits, the offset stays 0. Example: content 500 high in bounds 300 high
    // gives an offset of 200.
    m_contentOffset = {0, std::max(0.0, overflow)};
}

std::string TextView::shownText() const {
    if (m_text.empty()) return {};
    // As draw() places the lines, in the view's own coordinates from its top.
    constexpr double kTolerance = 0.5;
    // This is the layout's top in view coordinates after scrolling, the same origin draw uses.
    const double top = m_inset.top - m_contentOffset.y;
    const double height = bounds().height();
    std::string shown;
    bool first = true;
    for (const auto& line : layoutText().lines) {
        const double lineTop = top + line.top;
        // Only lines lying wholly inside the view, within half a point, are reported; a line that
        // is partly scrolled off is skipped.
        if (lineTop < -kTolerance || lineTop + line.height > height + kTolerance) continue;
        if (!first) shown += '\n';
        first = false;
        for (const auto& fragment : line.fragments)
            shown += fragment.text;
    }
    return shown;
}

// --- Editing life cycle

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return View::becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
    auto self = sharedOrNull();
    // The caret goes to the end each time editing begins; the text is kept.
    m_selection = {textediting::utf16Length(m_text), 0};
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    detail::postTextNotification(kTextViewTextDidBeginEditingNotification, this);
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    return View::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    auto self = sharedOrNull();
    m_marked.reset();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    detail::postTextNotification(kTextViewTextDidEndEditingNotification, this);
}

void TextView::touchesEnded(const Touches& touches) {
    // Only the first touch decides whether the tap landed inside.
    if (touches.empty() || !pointInside(touches.front().locationInView(this))) return;
    becomeFirstResponder();
}

// --- Typing

bool TextView::edit(TextRange range, const std::string& replacement, bool keepMarked) {
    auto self = sharedOrNull();
    range = textediting::clamp(m_text, range);
    // The range is clamped before the delegate sees it, as in the text field.
    if (auto d = delegate(); d && !d->textViewShouldChangeText(*this, range, replacement)) return false;
    m_text = textediting::replace(m_text, range, replacement);
    const std::size_t length = textediting::utf16Length(replacement);
    m_selection = {range.location + length, 0};
    if (keepMarked && length > 0)
        m_marked = TextRange{range.location, length};
    else
        m_marked.reset();
    setNeedsLayout();
    // Every accepted edit scrolls to the end, wherever the caret is.
    scrollToEnd();
    if (auto d = delegate()) d->textViewDidChange(*this);
    detail::postTextNotification(kTextViewTextDidChangeNotification, this);
    return true;
}

void TextView::insertText(const std::string& text) {
    edit(m_marked ? *m_marked : m_selection, text, false);
}

void TextView::setMarkedText(const std::string& text) {
    edit(m_marked ? *m_marked : m_selection, text, true);
}

void TextView::unmarkText() {
    // Nothing is announced when no text was marked.
    if (!m_marked) return;
    m_marked.reset();
    auto self = sharedOrNull();
    // Committing marked text is reported as a change, even though the text stays the same.
    if (auto d = delegate()) d->textViewDidChange(*this);
    detail::postTextNotification(kTextViewTextDidChangeNotification, this);
}

void TextView::deleteBackward() {
    const TextRange range =
        m_selection.length > 0 ? m_selection : textediting::characterBefore(m_text, m_selection.location);
    // At position 0 with no selection there is nothing to delete, and the delegate is not asked.
    if (range.length == 0) return;
    edit(range, "", false);
}

// --- Look

void TextView::draw(graphics::Painter& painter) const {
    if (m_text.empty()) return;
    const Rect b = bounds();
    painter.save();
    painter.clipToRect(b);
    painter.drawText(
        layoutText(), {b.x() + m_inset.left + kLineFragmentPadding, b.y() + m_inset.top - m_contentOffset.y},
        m_alignment, std::max(0.0, b.width() - m_inset.left - m_inset.right - 2 * kLineFragmentPadding));
    painter.restore();
}

std::vector<std::string> TextView::texts() const {
    // An empty text view reports no texts; it has no placeholder.
    if (m_text.empty()) return {};
    return {m_text};
}

void TextView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    if (m_marked) out.push_back("marked");
    if (!m_editable) out.push_back("readonly");
}

} // namespace ui
