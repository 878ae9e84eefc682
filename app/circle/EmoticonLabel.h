#pragma once

#include "circle/ILRegularExpressionManager.h"
#include "circle/UICustomizedLabel.h"
#include "platform/graphics/RichTextLayout.h"

#include <memory>
#include <string>

namespace school {

// A post text in a label of one person's timeline: the emoticon tokens it carries ("[em:5:]")
// drawn as their pictures, as the feed draws them, in the label's own font. Its text() is the
// shown form, one blank a token. What heightOf() measures is what is drawn: the lines that
// fit the label's height (within its margins), centred in it as a label centres its text.
class EmoticonLabel : public UICustomizedLabel {
public:
    using UICustomizedLabel::UICustomizedLabel;
    static std::shared_ptr<EmoticonLabel> create(const ui::Rect& frame = {}) {
        return std::make_shared<EmoticonLabel>(frame);
    }

    // The text as stored, with its tokens.
    void setRawText(const std::string& raw);
    const std::string& rawText() const { return m_raw; }

    // The height of a raw text in the font, wrapped at the width.
    static double heightOf(const std::string& raw, const graphics::Font& font, double width);

    void drawTextInRect(graphics::Painter& painter, const ui::Rect& rect) const override;
    std::string className() const override { return "EmoticonLabel"; }

private:
    static graphics::RichTextLayout layoutOf(const EmotionText& text, const graphics::Font& font);

    std::string m_raw;
    EmotionText m_emotions;
};

} // namespace school
