/*
 * Builds the timeline row for a post without pictures. The constructor adds the day badge, and
 * content() makes the grey text box on its first call and adds it to the content view.
 * layoutSubviews places the badge and resizes the box to its measured height. Every access goes
 * through content(), so the box exists whenever it is measured or laid out.
 */
#include "circle/STTableViewCell.h"

#include "circle/DayBadge.h"
#include "circle/EmoticonLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace school {

STTableViewCell::STTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    dayLabel = DayBadge::makeDayLabel();
    monthlabel = DayBadge::makeMonthLabel();
    contentView()->addSubview(dayLabel);
    contentView()->addSubview(monthlabel);
}

std::shared_ptr<EmoticonLabel> STTableViewCell::content() {
    if (!m_content) {
        // On a 320-point screen the box is 225 wide.
        m_content = EmoticonLabel::create({76.0, 9.0, ui::Screen::main().size().width - 95.0, 20.0});
        m_content->setFont(graphics::Font::named("STHeitiSC-Light", 12.0));
        m_content->setEdgeInsets({5.0, 5.0, 5.0, 5.0});
        contentView()->addSubview(m_content);
    }
    return m_content;
}

float STTableViewCell::capTextHeight(double measured) {
    const float height = static_cast<float>(measured) + 16.0f;
    // Adds 16 points to the measured text, and any sum past 55 jumps to 62. A measured 30 gives
    // 46; a measured 40 gives 62.
    return height > 55.0f ? 62.0f : height;
}

float STTableViewCell::textHeight() {
    auto label = content();
    return capTextHeight(EmoticonLabel::heightOf(label->rawText(), graphics::Font::systemFont(12),
                                                 static_cast<float>(label->frame().width())));
}

void STTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    DayBadge::layout(*dayLabel, *monthlabel);
    auto label = content();
    label->setNumberOfLines(0);
    const ui::Rect frame = label->frame();
    // Both sizes are floored to whole points, while the origin and width stay as they were made on
    // first use.
    label->setFrame({frame.x(), frame.y(), std::floor(frame.width()), std::floor(textHeight())});
    label->setBackgroundColor(ui::Color::rgb(233, 233, 233));
}

} // namespace school
