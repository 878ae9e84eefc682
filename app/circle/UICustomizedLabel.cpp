#include "circle/UICustomizedLabel.h"

#include "platform/graphics/TextLayout.h"

namespace school {

void UICustomizedLabel::drawTextInRect(graphics::Painter& painter, const ui::Rect& rect) const {
    ui::Label::drawTextInRect(painter, rect.inset(m_edgeInsets));
}

ui::Rect UICustomizedLabel::textRectForBounds(const ui::Rect&, int) const {
    // The text's own bounding box, whatever bounds and line limit were asked about.
    graphics::TextLayoutOptions options;
    options.maxWidth = kMeasureLimit;
    options.maxHeight = kMeasureLimit;
    const auto layout = graphics::TextLayout::layout(attributedText(), options);
    return {-m_edgeInsets.left, 0, layout.size.width + 2 * m_edgeInsets.left, layout.size.height};
}

} // namespace school
