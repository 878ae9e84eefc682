#pragma once

#include "platform/ui/Label.h"

#include <memory>

namespace school {

// A label that keeps margins between its edge and its text, so that a label with a
// background colour shows a padded box. Its natural size is the text's own box (wrapped
// only beyond 999 points) widened by the left margin on each side; the top and bottom
// margins are not added.
class UICustomizedLabel : public ui::Label {
public:
    static constexpr double kMeasureLimit = 999;

    using ui::Label::Label;
    static std::shared_ptr<UICustomizedLabel> create(const ui::Rect& frame = {}) {
        return std::make_shared<UICustomizedLabel>(frame);
    }

    const ui::EdgeInsets& edgeInsets() const { return m_edgeInsets; }
    // Takes effect at the next drawing.
    void setEdgeInsets(const ui::EdgeInsets& insets) { m_edgeInsets = insets; }

    void drawTextInRect(graphics::Painter& painter, const ui::Rect& rect) const override;
    ui::Rect textRectForBounds(const ui::Rect& bounds, int numberOfLines) const override;
    std::string className() const override { return "UICustomizedLabel"; }

private:
    ui::EdgeInsets m_edgeInsets;
};

} // namespace school
