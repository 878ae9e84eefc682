#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace school {

struct NewMenuDO;

// The row of one notice, on the message home and on the category pages: the notice's icon,
// its title over its subtitle, the time as a time-ago text at the right, and a small red
// unread mark on the icon's corner.
class FirstPageTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 65.0;
    static constexpr const char* kPlaceholder = "ic_school.png";

    explicit FirstPageTableViewCell(std::string reuseIdentifier);

    std::shared_ptr<ui::ImageView> headImage;
    std::shared_ptr<ui::Label> primary;
    std::shared_ptr<ui::Label> minor;
    std::shared_ptr<ui::Label> timeLab;
    std::shared_ptr<ui::ImageView> tipImage;
    // The home's line under the row (hidden until the home places it).
    std::shared_ptr<ui::View> line;

    // Fills the row from a notice: the unread mark from the session's marks, the time-ago
    // text of its time, the title, the subtitle and the icon from the file server.
    void fill(const NewMenuDO& notice);

    void layoutSubviews() override;
    std::string className() const override { return "FirstPageTableViewCell"; }
};

} // namespace school
