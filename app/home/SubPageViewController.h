#pragma once

#include "home/NewMenuDO.h"
#include "home/NoticeLists.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

// The full list of one notice category. It shows the category's cached notices at once,
// then asks "/v4/flush" for the newest page (the first load, when there is a network and a
// session); a pull at the head asks for what is newer than the first row, a pull at the
// foot for what is older than the last, each 2.0 s after the pull. Every notice that comes
// is cached in NewSubMenu (and NewMenu), and the rows are always rebuilt from that cache.
// Opening a row marks it read and performs its notice action.
//
// The message home makes it plainly, titles it and sets the category (index and
// msgBelonging, 1 to 4) before it pushes it.
class SubPageViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    static constexpr double kPullDelay = 2.0;
    static constexpr const char* kNoDataText = "~ 暂无数据 ~";

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int msgBelonging() const { return m_msgBelonging; }
    void setMsgBelonging(int category) { m_msgBelonging = category; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void waitViewShow();
    void waitViewHide();
    void setupRefresh();
    void headerRereshing();
    void footerRereshing();
    void loadDataFromDB();
    void loadData();
    void selectData();
    void reloadTab();

    std::shared_ptr<ui::TableView> tableView() const { return m_table; }
    const std::vector<NewMenuDO>& menuArr() const { return m_menuArr; }
    const std::string& whereMsgIdNew() const { return m_whereMsgIdNew; }
    const std::string& whereMsgIdOld() const { return m_whereMsgIdOld; }
    bool isFirstLoad() const { return m_isFirstLoad; }
    // The wait view while it shows, and the no-data label while it is on the table.
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }
    const std::shared_ptr<ui::Label>& LabOfNoData() const { return m_LabOfNoData; }

    // --- Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    bool canLoad() const;
    // The cursors from the rows shown; none without rows.
    void takeCursors();
    void answered(const net::HttpResponse& response);
    void stopControls();

    int m_index = 0;
    int m_msgBelonging = 0;
    std::shared_ptr<ui::TableView> m_table;
    std::vector<NewMenuDO> m_menuArr;
    // studentMsgArr, appsMsgArr, schoolMsgArr and dalrunMsgArr: the cache of every category.
    NoticeLists m_lists;
    std::string m_whereMsgIdNew = "0";
    std::string m_whereMsgIdOld = "0";
    bool m_isXiaLa = true;
    bool m_isFirstLoad = true;
    bool m_canRemove = false;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
    std::shared_ptr<ui::Label> m_LabOfNoData;
};

} // namespace school
