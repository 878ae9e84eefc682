#include "circle/STTableViewCell.h"

#include "circle/TimelineText.h"
#include "circle/UICustomizedLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace school {

namespace {

std::shared_ptr<ui::Label> stBadgeLabel(const ui::Rect& frame, double size, bool bold) {
    auto label = ui::Label::create(frame);
    label->setFont(bold ? graphics::Font::boldSystemFont(size) : graphics::Font::systemFont(size));
    label->setTextColor(ui::Color::rgb(51, 51, 51));
    return label;
}

} // namespace

STTableViewCell::STTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    dayLabel = stBadgeLabel({10, 5, 32, 30}, 22, true);
    monthlabel = stBadgeLabel({42, 14, 34, 16}, 11, false);
    contentView()->addSubview(dayLabel);
    contentView()->addSubview(monthlabel);
}

std::shared_ptr<UICustomizedLabel> STTableViewCell::content() {
    if (!m_content) {
        m_content = UICustomizedLabel::create({76.0, 9.0, ui::Screen::main().size().width - 95.0, 20.0});
        m_content->setFont(graphics::Font::named("STHeitiSC-Light", 12.0));
        m_content->setEdgeInsets({5.0, 5.0, 5.0, 5.0});
        contentView()->addSubview(m_content);
    }
    return m_content;
}

float STTableViewCell::capTextHeight(double measured) {
    const float height = static_cast<float>(measured) + 16.0f;
    return height > 55.0f ? 62.0f : height;
}

float STTableViewCell::textHeight() {
    auto label = content();
    return capTextHeight(TimelineText::dynamicTextHightForString(
        label->text(), static_cast<float>(label->frame().width()), 12.0f));
}

void STTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto label = content();
    label->setNumberOfLines(0);
    const ui::Rect frame = label->frame();
    label->setFrame({frame.x(), frame.y(), std::floor(frame.width()), std::floor(textHeight())});
    label->setBackgroundColor(ui::Color::rgb(233, 233, 233));
}

} // namespace school
