#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace school {

// The roster cell: head picture, a title and a second text below it, and three hairlines
// (0.5 points) that the list shows for the row's place in its section: the top one, a short
// bottom one indented like the texts, a long one across.
class ContTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "reuseIdentifier";
    static constexpr double kRowHeight = 65;
    static constexpr double kLineHeight = 0.5;

    ContTableViewCell();

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> titleLab;
    std::shared_ptr<ui::Label> detailLab;
    std::shared_ptr<ui::View> topLine;
    std::shared_ptr<ui::View> longBottomLine;
    std::shared_ptr<ui::View> shortBottomLine;

    // The lines of row `row` of a section of `rows` rows; set at every filling, since a
    // reused cell carries the lines of the row it showed before.
    void setLines(int row, int rows);

    std::string className() const override { return "ContTableViewCell"; }
};

} // namespace school
