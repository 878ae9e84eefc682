#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace school {

// A row of a people list: head picture (or entry icon), name, and at its right the badges
// of a user type, redrawn at every layout. Three grey hairlines (top, a short bottom one
// indented like the name, a long one across) are hidden until the list shows the ones
// its row needs. Serves the contacts list, the rosters and the group lists, each with its
// own reuse identifier.
class ContactsTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 55;

    explicit ContactsTableViewCell(std::string reuseIdentifier);

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::View> topLine;
    std::shared_ptr<ui::View> shortBottomLine;
    std::shared_ptr<ui::View> longBottomLine;

    // The user type whose badges the cell draws; nothing or 0 draws none.
    const foundation::Value& typeStr() const { return m_typeStr; }
    void setTypeStr(foundation::Value typeStr);
    // Whether the table has an index bar, which the badges keep clear of.
    bool hasIndex() const { return m_hasIndex; }
    void setHasIndex(bool hasIndex);

    void prepareForReuse() override;
    void layoutSubviews() override;
    std::string className() const override { return "ContactsTableViewCell"; }

private:
    foundation::Value m_typeStr;
    bool m_hasIndex = false;
};

} // namespace school
