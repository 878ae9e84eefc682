/*
 * Builds the roster cell's picture, two texts and three hairlines once, with frames taken from the
 * screen width when the cell is made. setLines picks which hairlines show for the row's place in
 * its section.
 */
#include "contacts/ContTableViewCell.h"

#include "platform/ui/Screen.h"

namespace school {

namespace {

// Grey strip used for all three separators.
std::shared_ptr<ui::View> hairline(const ui::Rect& frame) {
    auto line = ui::View::create(frame);
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    return line;
}

} // namespace

ContTableViewCell::ContTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = ui::Screen::main().bounds().width();
    // bottom = 65 - 0.5 = 64.5, so the bottom lines fill the row's last half point.
    const double bottom = kRowHeight - kLineHeight;
    iconImage = ui::ImageView::create({15, 10, 45, 45});
    iconImage->setCornerRadius(4);
    titleLab = ui::Label::create({70, 13, width - 100, 20});
    titleLab->setFont(ui::Font::systemFont(16));
    detailLab = ui::Label::create({70, 36, width - 100, 16});
    detailLab->setFont(ui::Font::systemFont(13));
    detailLab->setTextColor(ui::Color::gray());
    topLine = hairline({0, 0, width, kLineHeight});
    longBottomLine = hairline({0, bottom, width, kLineHeight});
    shortBottomLine = hairline({70, bottom, width - 70, kLineHeight});
    const auto content = contentView();
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(iconImage), std::static_pointer_cast<ui::View>(titleLab),
          std::static_pointer_cast<ui::View>(detailLab), topLine, longBottomLine, shortBottomLine})
        content->addSubview(view);
}

// Worked examples: with 3 rows, row 0 shows top and short, row 1 short only, row 2 long only. A
// single row shows top and long.
void ContTableViewCell::setLines(int row, int rows) {
    const bool last = row == rows - 1;
    topLine->setHidden(row != 0);
    shortBottomLine->setHidden(last);
    longBottomLine->setHidden(!last);
}

} // namespace school
