#pragma once

#include <memory>

namespace ui {
class Label;
}

namespace school {

// The day badge at the left of a row of one person's timeline: the day of the month ("05") in
// bold 22 with the month ("三月") beside it in 11, or "今天" and "昨天" alone, which take the
// month's room as well.
struct DayBadge {
    static std::shared_ptr<ui::Label> makeDayLabel();
    static std::shared_ptr<ui::Label> makeMonthLabel();
    // Sizes the day label for what the two labels show.
    static void layout(ui::Label& day, const ui::Label& month);
};

} // namespace school
