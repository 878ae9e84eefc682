#pragma once

#include "platform/ui/TableViewCell.h"

#include <string>

namespace school {

// A plain cell without behaviour of its own.
class ContactTableViewCell : public ui::TableViewCell {
public:
    explicit ContactTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = {})
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    std::string className() const override { return "ContactTableViewCell"; }
};

} // namespace school
