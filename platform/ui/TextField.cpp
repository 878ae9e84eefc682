/*
 * A single-line text field. Focus starts with becomeFirstResponder, which asks the delegate, and
 * then the didBecomeFirstResponder hook runs. Keyboard input arrives through the TextInput
 * methods, and each of them funnels into edit(). Every accepted change goes through textChanged,
 * which sends EditingChanged and posts the change notification. The text is UTF-8, while the
 * selection and the marked range are UTF-16 positions kept inside the text by textediting::clamp.
 * textRect, endTracking and draw all use showsMode and isClearButtonVisible, so the left view and
 * the clear button take space only while their mode applies.
 */
#include "platform/ui/TextField.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/TextNotifications.h"

namespace ui {

namespace {
// The clear button is a 19-point circle with 5 points on each side, so it takes 29 points from the
// right of the text rect and of the tap area.
constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

} // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
    setOpaque(false);
}

void TextField::setText(std::string text) {
    m_text = std::move(text);
    m_marked.reset();
    // The caret moves to the end and any marked range is dropped, since it pointed into the old
    // text; no event or notification is sent.
    m_selection = {textediting::utf16Length(m_text), 0};
}

void TextField::setSelectedRange(TextRange range) {
    m_selection = textediting::clamp(m_text, range);
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    m_clearButtonMode = mode;
    setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    // The old view leaves the hierarchy before it is replaced, so it does not linger as a stray
    // subview.
    if (m_leftView) m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    if (m_leftView) addSubview(m_leftView);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    m_leftViewMode = mode;
    setNeedsLayout();
}

bool TextField::showsMode(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Always:
        return true;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    // Never, and any other value, hides the view.
    default:
        return false;
    }
}

bool TextField::isClearButtonVisible() const {
    // Even while its mode applies, an empty field shows no clear button.
    return showsMode(m_clearButtonMode) && !m_text.empty();
}

std::string TextField::displayText() const {
    return m_secure ? textediting::bullets(m_text) : m_text;
}

Rect TextField::textRect() const {
    Rect r = bounds();
    // Padding on each side: 7 for RoundedRect, 0 for None, and 2 for Line and Bezel.
    const double padding = m_borderStyle == TextBorderStyle::RoundedRect ? 7
                           : m_borderStyle == TextBorderStyle::None      ? 0
                                                                         : 2;
    r = r.inset({0, padding, 0, padding});
    if (m_leftView && showsMode(m_leftViewMode)) {
        const double w = m_leftView->frame().width();
        r = r.inset({0, w, 0, 0});
    }
    // Example: bounds 200 wide with RoundedRect, a 30-wide left view and a visible clear button
    // give 200 - 14 - 30 - 29 = 127.
    if (isClearButtonVisible()) r = r.inset({0, 0, 0, kClearButtonSize + 2 * kClearButtonMargin});
    // A field too narrow for its padding and side views gets a zero width rather than a negative
    // one.
    if (r.width() < 0) r.size.width = 0;
    return r;
}

// --- Editing life cycle

bool TextField::becomeFirstResponder() {
    // A field that is already focused answers true without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder() {
    // Holding self keeps a shared-owned field alive while delegate callbacks and actions run, even
    // if they drop the last other owner.
    auto self = sharedOrNull();
    m_editing = true;
    // A secure field starts anew each time, as on the phone: what the user types never adds
    // to hidden text they cannot see or correct.
    const bool clears = (m_clearsOnBeginEditing || m_secure) && !m_text.empty();
    if (clears) m_text.clear();
    m_selection = {textediting::utf16Length(m_text), 0};
    setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    detail::postTextNotification(kTextFieldTextDidBeginEditingNotification, this);
    // The clearing change is reported only after the begin-editing callbacks, so observers see
    // editing begin before the text empties.
    if (clears) textChanged();
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    auto self = sharedOrNull();
    m_editing = false;
    // Ending editing keeps any composed text as typed by dropping only its mark.
    m_marked.reset();
    setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    detail::postTextNotification(kTextFieldTextDidEndEditingNotification, this);
}

void TextField::endTracking(const Touch& touch) {
    if (!touchIsInside(touch)) return;
    if (isClearButtonVisible()) {
        const Point p = touch.locationInView(this);
        // A tap in the right 29 points clears the text instead of focusing the field; the clear
        // tap does not focus it.
        if (p.x >= bounds().maxX() - kClearButtonSize - 2 * kClearButtonMargin) return clearButtonTapped();
    }
    becomeFirstResponder();
}

// --- Typing

bool TextField::edit(TextRange range, const std::string& replacement, bool keepMarked) {
    auto self = sharedOrNull();
    // The range is clamped before the delegate sees it, so the delegate always gets a range inside
    // the current text.
    range = textediting::clamp(m_text, range);
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement))
        return false;
    m_text = textediting::replace(m_text, range, replacement);
    const std::size_t length = textediting::utf16Length(replacement);
    // Example: replacing {2, 3} with "ab" leaves the caret at 4, just after the new text.
    m_selection = {range.location + length, 0};
    // An empty marked replacement ends the composition instead of leaving a zero-length mark.
    if (keepMarked && length > 0)
        m_marked = TextRange{range.location, length};
    else
        m_marked.reset();
    textChanged();
    return true;
}

void TextField::textChanged() {
    setNeedsLayout();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    detail::postTextNotification(kTextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& text) {
    // While text is marked, inserting replaces the composition and ends the mark.
    edit(m_marked ? *m_marked : m_selection, text, false);
}

void TextField::setMarkedText(const std::string& text) {
    edit(m_marked ? *m_marked : m_selection, text, true);
}

void TextField::unmarkText() {
    m_marked.reset();
}

void TextField::deleteBackward() {
    // A selection is deleted whole; otherwise the deletion is the one cluster before the caret. At
    // position 0 the range is empty, so the delegate is not asked at all.
    const TextRange range =
        m_selection.length > 0 ? m_selection : textediting::characterBefore(m_text, m_selection.location);
    if (range.length == 0) return;
    edit(range, "", false);
}

void TextField::pressReturn() {
    auto self = sharedOrNull();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    // As on the platform: a field with an action for ending on exit gives up the keyboard.
    const bool endsOnExit = actionCount(ControlEvent::EditingDidEndOnExit) > 0;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    // The delegate can still refuse this resignation.
    if (endsOnExit) resignFirstResponder();
}

void TextField::clearButtonTapped() {
    auto self = sharedOrNull();
    // Only textFieldShouldClear is consulted here; textFieldShouldChangeCharacters is not asked
    // about clearing.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    m_text.clear();
    m_marked.reset();
    m_selection = {0, 0};
    textChanged();
}

// --- Look

void TextField::layoutSubviews() {
    // Only the left view is a subview; the clear button is only drawn.
    if (!m_leftView) return;
    const bool shows = showsMode(m_leftViewMode);
    m_leftView->setHidden(!shows);
    Rect f = m_leftView->frame();
    // The left view keeps its own size, sits at the left edge and is centred vertically.
    f.origin = {0, (bounds().height() - f.height()) / 2};
    m_leftView->setFrame(f);
}

void TextField::draw(graphics::Painter& painter) const {
    const Rect b = bounds();
    if (m_borderStyle == TextBorderStyle::RoundedRect) {
        painter.fillRect(b, Color::white(), 5);
        painter.strokeRect(b, Color::lightGray(), 0.5, 5);
    } else if (m_borderStyle == TextBorderStyle::Line || m_borderStyle == TextBorderStyle::Bezel) {
        painter.strokeRect(b, Color::darkGray(), 1);
    }
    const Rect r = textRect();
    const bool placeholder = m_text.empty();
    // The placeholder shows only while the text is empty, in its own colour; secure text is drawn
    // as bullets.
    const std::string shown = placeholder ? m_placeholder : displayText();
    if (!shown.empty()) {
        graphics::TextLayoutOptions options;
        options.maxWidth = r.width();
        options.numberOfLines = 1;
        options.lineBreakMode = LineBreakMode::Clip;
        const auto layout = graphics::TextLayout::layout(
            {graphics::TextRun{shown, m_font, placeholder ? m_placeholderColor : m_textColor}}, options);
        painter.save();
        // Clipping to the text rect keeps long text off the left view and the clear button.
        painter.clipToRect(r);
        painter.drawText(layout, {r.x(), r.midY() - layout.size.height / 2}, m_alignment, r.width());
        painter.restore();
    }
    if (isClearButtonVisible()) {
        // The button is drawn in the same right-hand strip that endTracking hit-tests.
        const Rect c{b.maxX() - kClearButtonMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2,
                     kClearButtonSize, kClearButtonSize};
        painter.fillEllipse(c, Color::lightGray());
        // The two 1.5-point strokes, inset 6 points from the circle's box, form the cross.
        painter.drawLine({c.minX() + 6, c.minY() + 6}, {c.maxX() - 6, c.maxY() - 6}, Color::white(), 1.5);
        painter.drawLine({c.maxX() - 6, c.minY() + 6}, {c.minX() + 6, c.maxY() - 6}, Color::white(), 1.5);
    }
}

std::vector<std::string> TextField::texts() const {
    // Secure text is reported as bullets, matching what is drawn.
    if (!m_text.empty()) return {displayText()};
    if (!m_placeholder.empty()) return {m_placeholder};
    return {};
}

void TextField::describeState(std::vector<std::string>& out) const {
    Control::describeState(out);
    // "placeholder" is reported only when the placeholder is the thing actually shown.
    if (m_text.empty() && !m_placeholder.empty()) out.push_back("placeholder");
    if (m_secure) out.push_back("secure");
    if (m_marked) out.push_back("marked");
}

} // namespace ui
