/*
 * Builds the day and month labels of the badge with fixed frames and fonts, and widens the day
 * label over the month's room when the month label shows nothing.
 */
#include "circle/DayBadge.h"

#include "platform/ui/Label.h"

namespace school {

namespace {

constexpr double kBadgeLeft = 10;
constexpr double kDayWidth = 32;
constexpr double kMonthLeft = 42;
constexpr double kMonthWidth = 34;

std::shared_ptr<ui::Label> dayBadgeLabel(const ui::Rect& frame, const ui::Font& font) {
    auto label = ui::Label::create(frame);
    label->setFont(font);
    label->setTextColor(ui::Color::rgb(51, 51, 51));
    return label;
}

} // namespace

std::shared_ptr<ui::Label> DayBadge::makeDayLabel() {
    return dayBadgeLabel({kBadgeLeft, 5, kDayWidth, 30}, ui::Font::boldSystemFont(22));
}

std::shared_ptr<ui::Label> DayBadge::makeMonthLabel() {
    return dayBadgeLabel({kMonthLeft, 14, kMonthWidth, 16}, ui::Font::systemFont(11));
}

void DayBadge::layout(ui::Label& day, const ui::Label& month) {
    ui::Rect frame = day.frame();
    // An empty month gives 42 + 34 − 10 = 66, from the badge's left edge to the month's right
    // edge; a month shown leaves the day its own 32.
    frame.size.width = month.text().empty() ? kMonthLeft + kMonthWidth - kBadgeLeft : kDayWidth;
    day.setFrame(frame);
}

} // namespace school
