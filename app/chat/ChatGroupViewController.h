#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace school {

// The page "群组": the groups the user belongs to, from the GroupList rows at once and from
// "/queryCtgList" on its first load with a network and on pull-to-refresh. It keeps the group
// cache (GroupList rows, the session's groupInfoDic and GroupInfo.plist, which only it
// writes) and opens a group's conversation. Made per visit; no observer, no timer.
class ChatGroupViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr const char* kEmptyText = "还不在群组中哦";
    static constexpr double kRowHeight = 55.0;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void selectGroupListData();
    void getGroupList();
    void insertGroupListData(const foundation::Value& record, const std::string& groupId);
    void reloadTab();
    void headerRefreshing();

    std::vector<foundation::Value> groupList;
    bool isFirstLoad = true;
    std::shared_ptr<ui::TableView> groupTableView;
    std::shared_ptr<ui::ImageView> noMessageView;
    std::shared_ptr<ui::Label> noMessageLable;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void initMainView();
    void setupRefresh();
    void endRefresh();
};

} // namespace school
