#pragma once

#include "platform/ui/TableViewCell.h"

#include <string>

namespace school {

// A plain cell whose picture survives the cell's own layout.
class AddFndTableViewCell : public ui::TableViewCell {
public:
    explicit AddFndTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {})
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    void layoutSubviews() override;
    std::string className() const override { return "AddFndTableViewCell"; }
};

} // namespace school
