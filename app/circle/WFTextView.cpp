/*
 * Lays out, draws and hit-tests one rich text. setOldString stores the raw and shown strings, and
 * cookEmotionString builds the coloured ranges and a RichTextLayout with emoticon placeholders.
 * lines() lays that layout out at the current bounds width, and draw, the height queries and hit
 * testing all read it. Tap and long-press recognizers feed manageGesture, which finds the line and
 * character under the finger. judgeIndexInSelectedRange then picks the clickable range, adds
 * selection views and reports it. When no range is hit, the whole-text tap highlight or the copy
 * menu is used instead. The static measure uses the same layoutFor and heightFor as a live view.
 */
#include "circle/WFTextView.h"

#include "circle/CircleEmoticons.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

namespace school {

using ui::Color;
using ui::Point;
using ui::Rect;

namespace {

Color defaultClickableColor() {
    return Color::rgb(73, 95, 134);
}

// The style sets the font at size 14, a line pitch of 24 and a first baseline at 15.
graphics::RichTextLayout::Style textStyle() {
    // One CJK face stands for the light faces the texts were set in.
    return {graphics::Font::named("PingFangSC-Light", WFTextView::kFontSize), WFTextView::kLinePitch,
            WFTextView::kFirstBaseline};
}

} // namespace

// The recognizers capture the view weakly, because the view holds the recognizers.
std::shared_ptr<WFTextView> WFTextView::initWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<WFTextView>(frame);
    std::weak_ptr<WFTextView> weak = view;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->tapMyself(g);
    });
    view->addGestureRecognizer(tap);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(weak, [weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->longPressMyself(g);
    });
    view->addGestureRecognizer(press);
    return view;
}

WFTextView::WFTextView(const ui::Rect& frame) : View(frame) {
    setUserInteractionEnabled(true);
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

// Cancels pending highlight removals so none of them runs after the view is gone.
WFTextView::~WFTextView() {
    for (auto& timer : m_highlightTimers)
        timer.cancel();
}

void WFTextView::setOldString(std::string oldString, std::string newString) {
    m_oldString = std::move(oldString);
    m_newString = std::move(newString);
    cookEmotionString();
}

// Reads m_attributedData and m_textColor at call time, which is why they must be set before
// setOldString. Emoticon names come from the raw text, while the placeholders index into the shown
// text.
void WFTextView::cookEmotionString() {
    const EmotionText emotions = ILRegularExpressionManager::emotionText(m_oldString);
    m_emotionNames = emotions.names;

    // The attributes as they stand now: the font and black over all, the clickable ranges
    // in the text colour, the placeholders with their room.
    if (!m_textColor) m_textColor = defaultClickableColor();
    m_colorRanges.clear();
    for (const auto& item : m_attributedData)
        m_colorRanges.push_back({item.range(), *m_textColor});
    m_layout = layoutFor(m_newString, emotions.placeholders);
    m_hasLayout = true;
    // Only a drawing view repaints; a measuring view just keeps its layout.
    if (m_isDraw) setNeedsDisplay();
}

graphics::RichTextLayout WFTextView::layoutFor(std::string shown,
                                               const std::vector<TextRange>& placeholders) {
    return graphics::RichTextLayout(std::move(shown), textStyle(),
                                    CircleEmoticons::placeholders(placeholders));
}

// For example, 6 lines folded gives min(6, 4) × 24 = 96, unfolded gives 144, and 0 lines gives 0.
float WFTextView::heightFor(std::size_t lines, bool fold) {
    if (fold) lines = std::min(lines, kFoldLines);
    return static_cast<float>(kLinePitch * static_cast<double>(lines));
}

WFTextView::Measure WFTextView::measure(const EmotionText& text, double width, bool fold) {
    const auto layout = layoutFor(text.shown, text.placeholders);
    const std::size_t lines = layout.lines(width).size();
    return {static_cast<int>(lines), heightFor(lines, fold)};
}

std::shared_ptr<graphics::Image> WFTextView::getEmotionForKey(std::string_view name) {
    return CircleEmoticons::picture(name);
}

// Returns a shared empty list until a text has been set. Because the layout uses the current
// bounds width, resizing the view changes the lines.
const std::vector<graphics::RichTextLine>& WFTextView::lines() const {
    static const std::vector<graphics::RichTextLine> none;
    if (!m_hasLayout) return none;
    return m_layout.lines(bounds().width());
}

float WFTextView::getTextHeight() const {
    return heightFor(lines().size(), m_isFold);
}

int WFTextView::getTextLines() const {
    return static_cast<int>(lines().size());
}

// For lines covering [0,10), [10,20), [20,30), [30,40) and [40,45), this returns 40. A text of
// exactly four lines also returns the end of its fourth line.
std::size_t WFTextView::limitCharIndex() const {
    const auto& all = lines();
    if (!m_isDraw || all.size() < kFoldLines) return 0;
    return all[kFoldLines - 1].range.end();
}

// Black is the base colour, and m_colorRanges paints the clickable ranges over it.
void WFTextView::draw(graphics::Painter& painter) const {
    if (!m_hasLayout) return;
    const double width = bounds().width();
    m_layout.draw(painter, {0, 0}, width, Color::black(), m_colorRanges);
    CircleEmoticons::drawPictures(painter, m_layout, width, m_emotionNames, {0, 0},
                                  CircleEmoticons::kFeedPlacement);
}

std::vector<std::string> WFTextView::texts() const {
    if (m_newString.empty()) return {};
    return {m_newString};
}

// --- Touches

void WFTextView::tapMyself(ui::GestureRecognizer& gesture) {
    // A tap acts only when it ends. A long press opens the menu when it begins and removes the
    // highlight when it ends.
    if (gesture.state() == ui::GestureState::Ended) manageGesture(gesture, 1);
}

void WFTextView::longPressMyself(ui::GestureRecognizer& gesture) {
    if (gesture.state() == ui::GestureState::Began)
        manageGesture(gesture, 2);
    else if (gesture.state() == ui::GestureState::Ended)
        removeLongClickArea();
}

void WFTextView::manageGesture(ui::GestureRecognizer& gesture, int gestureType) {
    const Point point = gesture.locationInView(this);
    std::optional<std::string> uid;
    if (!m_newString.empty()) {
        // Lines stand 24 apart and are less high than that: one line at most holds the point.
        // Nothing of the layout is used after the delegate has been told, since it may give
        // this view another text or width.
        const auto& all = lines();
        for (std::size_t n = 0; n < all.size(); ++n) {
            const auto& line = all[n];
            // Row n starts at y = 24n. The box is only as wide as the line, so a point past a
            // line's end hits nothing.
            const Rect box{0, kLinePitch * static_cast<double>(n), line.width, line.ascent + line.descent};
            if (!box.contains(point)) continue;
            uid = judgeIndexInSelectedRange(m_layout.indexForOffset(line, point.x), line);
            break;
        }
    }
    // A hit on a name opens that person and skips the whole-text reaction. The delegate has
    // already heard clickWFCoretext by this point.
    if (uid) {
        if (auto detail = m_detailDelegate.lock()) detail->changeGoToPersonWithUid(*uid);
        return;
    }
    setUserInteractionEnabled(true);
    // With canClickAll off, a miss does nothing at all.
    if (!m_canClickAll) return;
    if (gestureType == 1) {
        clickAllContext();
    } else if (gestureType == 2) {
        becomeFirstResponder();
        auto& menu = ui::MenuController::shared();
        menu.setMenuItems({{kCopyTitle, kCopyAction}});
        // The menu and highlight span the full width for two or more lines, or for no lines. A
        // single line uses its own width, capped at the bounds width.
        const double width = getTextLines() >= 2 || lines().empty()
                                 ? bounds().width()
                                 : std::min(lines().front().width, bounds().width());
        addHighlight(width);
        menu.setTargetRect({0, 0, width, bounds().height()}, shared());
        menu.setArrowDirection(ui::MenuArrowDirection::Down);
        menu.setMenuVisible(true, true);
    }
}

// Because the end is inclusive, an index just past a name's last character still counts. Where two
// ranges touch, the earlier one wins.
std::optional<std::string> WFTextView::judgeIndexInSelectedRange(std::size_t index,
                                                                 const graphics::RichTextLine&) {
    // The first range that holds the index, its end counted.
    std::size_t position = 0;
    for (; position < m_attributedData.size(); ++position) {
        const TextRange r = m_attributedData[position].range();
        if (r.location <= index && index <= r.end()) break;
    }
    if (position == m_attributedData.size()) return std::nullopt;
    const MatchedItem& item = m_attributedData[position];
    TextRange range = item.range();
    const std::size_t limit = limitCharIndex();
    // A range cut by the fold is trimmed at the limit. For example, range {35, 10} with limit 40
    // becomes {35, 5}, so the selection never covers hidden text.
    if (m_isFold && limit > range.location && limit < range.end()) range.length = limit - range.location;
    drawViewFromRects(getSelectedCGRectWithClickRange(range), item.value);

    std::optional<std::string> uid;
    // A comment line answers its reply uid whatever range was hit. A praise line answers the id at
    // the range's position, or nothing when the list is missing or too short.
    if (m_replyIndex != -1) {
        uid = m_replyUid;
    } else {
        if (m_favourUidArr && position < m_favourUidArr->size()) uid = (*m_favourUidArr)[position];
        core::Log::line(foundation::format("uid - %@", uid));
    }
    if (auto delegate = m_delegate.lock()) delegate->clickWFCoretext(item.value, m_replyIndex);
    return uid;
}

// Each rect runs from the start offset to the end offset of the shared part, and is 2 taller than
// the line's ascent plus descent.
std::vector<ui::Rect> WFTextView::getSelectedCGRectWithClickRange(TextRange range) const {
    std::vector<ui::Rect> rects;
    const auto& all = lines();
    for (std::size_t n = 0; n < all.size(); ++n) {
        const auto& line = all[n];
        const TextRange common = rangeIntersection(line.range, range);
        if (common.length == 0) continue;
        const double x1 = m_layout.offsetForIndex(line, common.location);
        const double x2 = m_layout.offsetForIndex(line, common.end());
        rects.push_back({x1, kLinePitch * static_cast<double>(n), x2 - x1, line.ascent + line.descent + 2});
    }
    return rects;
}

// {5,10} with {12,10} gives location 12 and end min(15, 22) = 15, so {12, 3}. Disjoint ranges such
// as {0,3} and {5,2} give end 3 ≤ 5, so {kNotFound, 0}.
TextRange WFTextView::rangeIntersection(TextRange first, TextRange second) {
    const std::size_t location = std::max(first.location, second.location);
    const std::size_t end = std::min(first.end(), second.end());
    if (end <= location) return {kNotFound, 0};
    return {location, end - location};
}

void WFTextView::drawViewFromRects(const std::vector<ui::Rect>& rects, const std::string&) {
    for (const Rect& rect : rects) {
        auto selection = View::create(rect);
        selection->setBackgroundColor(Color::clear());
        selection->setCornerRadius(4);
        addSubview(selection);
        m_selectionsViews.push_back(std::move(selection));
    }
}

// The tag lets removeLongClickArea find this overlay later.
void WFTextView::addHighlight(double width) {
    auto highlight = View::create({0, 0, width, bounds().height()});
    highlight->setTag(kHighlightTag);
    highlight->setBackgroundColor(Color::black().withAlpha(0.4));
    addSubview(highlight);
}

// Finished timers are pruned first so the list stays short. Each tap adds one timer that removes a
// highlight after 0.3 s.
void WFTextView::clickAllContext() {
    addHighlight(bounds().width());
    if (auto delegate = m_delegate.lock()) delegate->clickWFCoretext("", m_replyIndex);
    std::erase_if(m_highlightTimers, [](const core::TimerHandle& t) { return !t.active(); });
    std::weak_ptr<WFTextView> weak = std::static_pointer_cast<WFTextView>(shared());
    m_highlightTimers.push_back(core::RunLoop::current().after(core::seconds(kHighlightSeconds), [weak] {
        if (auto self = weak.lock()) self->removeLongClickArea();
    }));
}

// A post text or praise line (index -1) sends its raw text. A comment line sends "" with its
// index.
void WFTextView::longClickAllContext() {
    auto delegate = m_delegate.lock();
    if (!delegate) return;
    if (m_replyIndex == -1)
        delegate->longClickWFCoretext(m_oldString, -1);
    else
        delegate->longClickWFCoretext("", m_replyIndex);
}

// Removes the one view that the tag lookup returns, never this view itself.
void WFTextView::removeLongClickArea() {
    if (auto highlight = viewWithTagShared(kHighlightTag); highlight && highlight.get() != this)
        highlight->removeFromSuperview();
}

// The menu offers only the copy action, so only that one is acted on.
void WFTextView::performAction(std::string_view action) {
    if (action == kCopyAction) longClickAllContext();
}

} // namespace school
