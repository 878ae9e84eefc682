/*
 * Lays out and draws a post text whose emoticon tokens ILRegularExpressionManager::emotionText has
 * turned into one-blank placeholders, with each picture drawn over its blank at a scale taken from
 * the label's font. setRawText keeps the raw text and its parsed form, and shows the parsed form
 * as the label text. heightOf and drawTextInRect both build their layout through layoutOf, so
 * measuring and drawing wrap the same way.
 */
#include "circle/EmoticonLabel.h"

#include "circle/CircleEmoticons.h"
#include "circle/WFTextView.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cmath>

namespace school {

namespace {

// The feed's emoticon room and picture, scaled to the label's font.
double emoticonScale(const graphics::Font& font) {
    // The label's font size over the feed's: a font twice the feed's size gives 2, which doubles
    // both the placeholder room and the picture placement.
    return font.size / WFTextView::kFontSize;
}

} // namespace

graphics::RichTextLayout EmoticonLabel::layoutOf(const EmotionText& text, const graphics::Font& font) {
    const auto& metrics = graphics::FontMetrics::current();
    const double k = emoticonScale(font);
    // Each placeholder reserves picture room scaled by k inside the line height and ascent of the
    // current metrics.
    return graphics::RichTextLayout(text.shown, {font, metrics.lineHeight(font), metrics.ascent(font)},
                                    CircleEmoticons::placeholders(text.placeholders, k));
}

void EmoticonLabel::setRawText(const std::string& raw) {
    m_raw = raw;
    m_emotions = ILRegularExpressionManager::emotionText(raw);
    setText(m_emotions.shown);
}

double EmoticonLabel::heightOf(const std::string& raw, const graphics::Font& font, double width) {
    const auto layout = layoutOf(ILRegularExpressionManager::emotionText(raw), font);
    // The line pitch times the number of wrapped lines: 3 lines at a pitch of 17 give 51. The
    // label's margins are not counted here.
    return layout.style().linePitch * static_cast<double>(layout.lines(width).size());
}

void EmoticonLabel::drawTextInRect(graphics::Painter& painter, const ui::Rect& bounds) const {
    if (text().empty()) return;
    // A text set without setRawText() has no pictures.
    const EmotionText plain{text(), {}, {}};
    // The parsed form is used only while it still equals text(), so a later setText() never gets
    // pictures at stale places.
    const EmotionText& shown = m_emotions.shown == text() ? m_emotions : plain;
    const ui::Rect rect = bounds.inset(edgeInsets());
    const auto layout = layoutOf(shown, font());
    const double pitch = layout.style().linePitch;
    const auto lines = static_cast<double>(layout.lines(rect.width()).size());
    // As many lines as the height holds (one at least), centred.
    const double fit = std::max(1.0, std::min(lines, std::floor(rect.height() / pitch)));
    // With the example above, (70 - 60) / 2 = 5 points of space above the text.
    const ui::Point origin{rect.x(), rect.y() + (rect.height() - fit * pitch) / 2};
    painter.save();
    // The clip cuts off the wrapped lines beyond the ones that fit.
    painter.clipToRect({rect.x(), origin.y, rect.width(), fit * pitch});
    layout.draw(painter, origin, rect.width(), textColor());
    // The pictures go on after the text, using the same layout and origin, so they land on the
    // placeholder blanks.
    CircleEmoticons::drawPictures(painter, layout, rect.width(), shown.names, origin,
                                  CircleEmoticons::kFeedPlacement.scaled(emoticonScale(font())));
    painter.restore();
}

} // namespace school
