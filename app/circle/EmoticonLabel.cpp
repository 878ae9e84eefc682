#include "circle/EmoticonLabel.h"

#include "circle/CircleEmoticons.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cmath>

namespace school {

namespace {

// The feed's emoticon in its 14-point text (a 14-point picture in a 19-point room, 15 up, 2 in
// from the pen and 3 below the baseline), scaled to the label's font.
constexpr double kFeedFontSize = 14;

double emoticonScale(const graphics::Font& font) {
    return font.size / kFeedFontSize;
}

} // namespace

graphics::RichTextLayout EmoticonLabel::layoutOf(const EmotionText& text, const graphics::Font& font) {
    const auto& metrics = graphics::FontMetrics::current();
    const double k = emoticonScale(font);
    std::vector<graphics::RichTextPlaceholder> boxes;
    boxes.reserve(text.placeholders.size());
    for (const auto& range : text.placeholders)
        boxes.push_back({range.location, 19 * k, 15 * k, 0});
    return graphics::RichTextLayout(text.shown, {font, metrics.lineHeight(font), metrics.ascent(font)},
                                    std::move(boxes));
}

void EmoticonLabel::setRawText(const std::string& raw) {
    m_raw = raw;
    m_emotions = ILRegularExpressionManager::emotionText(raw);
    setText(m_emotions.shown);
}

double EmoticonLabel::heightOf(const std::string& raw, const graphics::Font& font, double width) {
    const auto layout = layoutOf(ILRegularExpressionManager::emotionText(raw), font);
    return layout.style().linePitch * static_cast<double>(layout.lines(width).size());
}

void EmoticonLabel::drawTextInRect(graphics::Painter& painter, const ui::Rect& bounds) const {
    if (text().empty()) return;
    // A text set without setRawText() has no pictures.
    const EmotionText plain{text(), {}, {}};
    const EmotionText& shown = m_emotions.shown == text() ? m_emotions : plain;
    const ui::Rect rect = bounds.inset(edgeInsets());
    const auto layout = layoutOf(shown, font());
    const double pitch = layout.style().linePitch;
    const auto lines = static_cast<double>(layout.lines(rect.width()).size());
    // As many lines as the height holds (one at least), centred.
    const double fit = std::max(1.0, std::min(lines, std::floor(rect.height() / pitch)));
    const ui::Point origin{rect.x(), rect.y() + (rect.height() - fit * pitch) / 2};
    painter.save();
    painter.clipToRect({rect.x(), origin.y, rect.width(), fit * pitch});
    layout.draw(painter, origin, rect.width(), textColor());
    const double k = emoticonScale(font());
    CircleEmoticons::drawPictures(painter, layout, rect.width(), shown.names, origin, {14 * k, 2 * k, 3 * k});
    painter.restore();
}

} // namespace school
