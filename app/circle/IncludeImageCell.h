#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <vector>

namespace ui {
class Label;
}

namespace school {

// A day row of one person's posts with pictures: the date badge, the picture count, the
// pictures and the text. Its views come from a layout; the class only names them.
class IncludeImageCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<ui::Label> dayLabel;
    std::shared_ptr<ui::Label> monthLabel;
    std::shared_ptr<ui::Label> todayLabel;
    std::shared_ptr<ui::Label> imageCountLb;
    std::vector<std::shared_ptr<ui::View>> images;
    std::shared_ptr<ui::View> viewForImages;
    std::shared_ptr<ui::Label> shuoshuo;
    // The height the layout gives the text label.
    double textLbHeight = 0;

    std::string className() const override { return "IncludeImageCell"; }
};

} // namespace school
