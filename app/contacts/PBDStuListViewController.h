#pragma once

#include "contacts/LetterSections.h"
#include "contacts/RosterEmptyState.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace school {

// "我绑定的学生": the students bound to the signed-in parent as the session holds them
// (`UserData::bindStuArray`), in letter sections with the letter index, made once when the
// screen is built; it asks nothing and follows no change. A student without a name is listed,
// here and from then on everywhere, as "匿名". A row offers, in a sheet from the tab bar, the
// student's card or the student's teachers.
class PBDStuListViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::ActionSheetDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr const char* kEmptyText = "快与你的孩子绑定吧";

    void viewDidLoad() override;
    void initMainView();
    void initData();
    void reloadTab();

    const std::shared_ptr<ui::TableView>& table() const { return m_table; }
    const LetterSections& sections() const { return m_sections; }
    const RosterEmptyState& emptyState() const { return m_emptyState; }
    const std::shared_ptr<ui::ActionSheet>& sheet() const { return m_sheet; }

    // --- Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- Sheet
    void willPresentActionSheet(ui::ActionSheet& actionSheet) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

private:
    std::shared_ptr<ui::TableView> m_table;
    LetterSections m_sections;
    RosterEmptyState m_emptyState{"Chat_mychild.png", kEmptyText};
    ui::IndexPath m_chosen{0, 0};
    std::shared_ptr<ui::ActionSheet> m_sheet;
};

} // namespace school
