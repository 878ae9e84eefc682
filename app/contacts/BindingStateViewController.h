#pragma once

#include "contacts/RosterEmptyState.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ProgressHUD;
}

namespace school {

// "学生家长": the guardians bound to one student, asked for each time the screen is built
// (with a network and a session id; otherwise it stays blank) and not cached. Each row shows
// the relation and the full name; a tap opens the guardian's card, or the personal centre
// for the signed-in user's own row.
class BindingStateViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 65;
    static constexpr double kHeaderHeight = 28;
    static constexpr const char* kEmptyText = "Ta的家长还没来哦";

    // The student's id as a number or its decimal text; its integer value is sent.
    static std::shared_ptr<BindingStateViewController> initWithStuID(foundation::Value stuID,
                                                                     std::string stuName);
    BindingStateViewController(foundation::Value stuID, std::string stuName);

    const foundation::Value& stuID() const { return m_stuID; }
    const std::string& stuName() const { return m_stuName; }
    // "%@的绑定家长" with the student's name.
    std::string headerText() const;

    void viewDidLoad() override;
    void getStuParent();
    void addtable();
    void reloadTab();

    // One entry per guardian, in the answer's order.
    const std::vector<foundation::Value>& uids() const { return m_uids; }
    const std::shared_ptr<ui::TableView>& table() const { return m_table; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }
    const RosterEmptyState& emptyState() const { return m_emptyState; }

    // --- Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void answered(const net::HttpResponse& response);

    foundation::Value m_stuID;
    std::string m_stuName;
    std::vector<foundation::Value> m_uids;
    std::vector<std::string> m_names;
    std::vector<foundation::Value> m_icons;
    std::vector<std::string> m_relations;
    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
    RosterEmptyState m_emptyState{"Chat_familes.png", kEmptyText};
};

} // namespace school
