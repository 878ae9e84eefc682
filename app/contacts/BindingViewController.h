#pragma once

#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

namespace school {

// "绑定学生": the students bound to the signed-in parent (`UserData::bindStuArray`), made plainly
// by the "me" tab. A row opens the student's detail; the last row, "添加帐号", opens the scan
// screen for an activation code, whose road ends on the confirm screen, which comes back here.
//
// The list is asked for when the screen loads, on each pull (2.0 s later; the pull ends then,
// not with the answer) and on "reloadBindData". The table is placed by the first answer that
// says how many students there are ("err" 0, or 5 for none), so that a parent without students
// still finds the add row; later answers only reload it.
class BindingViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kPullDelay = 2.0;
    static constexpr const char* kAddRowText = "添加帐号";

    ~BindingViewController() override;

    void viewDidLoad() override;
    void initMainView();
    void setupRefresh();
    void headerRefreshing();
    // Asks "/get_stu_info" (with a network, else the network alert; with a session id).
    void loadBindData();
    // Pushes the scan screen for the purpose ("isBinding").
    void binDingScanWithType(const std::string& type);

    const std::shared_ptr<ui::Label>& captionLabel() const { return m_caption; }
    // Its tag says whether it stands in the view (1) or not yet (0).
    const std::shared_ptr<ui::TableView>& table() const { return m_table; }

    // --- Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void answered(const net::HttpResponse& response);
    void placeOrReloadTable();
    void endRefreshing();
    void addRowTapped();

    std::shared_ptr<ui::Label> m_caption;
    std::shared_ptr<ui::TableView> m_table;
    Subscription m_reloadBindData;
};

} // namespace school
