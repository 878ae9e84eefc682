#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

#include <memory>

namespace school {

// A table of chat groups, one row each in one section: the group picture, the name, and
// one badge when the group's type is a single role (1, 2 or 4). Its own data source.
class groupTableView : public ui::TableView, public ui::TableViewDataSource {
public:
    static constexpr const char* kCellIdentifier = "reuseIdentifier";
    // Tags of what a row adds to a reused cell's content view (removed before it is drawn
    // again): the badge, and the picture that other lists put there.
    static constexpr int kBadgeTag = 9999;
    static constexpr int kOtherTag = 8888;

    static std::shared_ptr<groupTableView> initWithFrame(const ui::Rect& frame);

    // Group records: "name", "type", "icon" (a file key, or null).
    const foundation::Value& groupList() const { return m_groupList; }
    void setGroupList(foundation::Value groupList) { m_groupList = std::move(groupList); }

    // The table's own queries, beside the data source's answers of the same names.
    using ui::TableView::cellForRowAtIndexPath;
    using ui::TableView::numberOfRowsInSection;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

    std::string className() const override { return "groupTableView"; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    groupTableView(Token, const ui::Rect& frame);

private:
    foundation::Value m_groupList;
};

} // namespace school
