#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Label;
}

namespace school {

// A date badge on its own: today's mark, the day and the month. Its views come from a
// layout; the class only names them.
class recordView : public ui::View {
public:
    using ui::View::View;

    std::shared_ptr<ui::Label> todayLabel;
    std::shared_ptr<ui::Label> dayLabel;
    std::shared_ptr<ui::Label> monthLabel;

    std::string className() const override { return "recordView"; }
};

} // namespace school
