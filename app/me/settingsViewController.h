#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Switch;
}

namespace school {

// The nine message settings "s1" to "s9" of the session's settings dictionary, written to
// the user's "setting.plist" after every change. "s1" has no switch of its own: the first
// row shows whether the system lets this application notify, and each drawing of that row
// writes "s1" from it (so a return to the foreground, which reloads the table, follows a
// change in the system settings). The switches take their positions once, when the view
// loads.
class settingsViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr int kSettingCount = 9;

    ~settingsViewController() override;

    void viewDidLoad() override;

    // YES when the system allows this application's notifications (any kind).
    static bool isallowisAllowedNotification();
    // On "AllowedNotification": the rows again, the first one reading the permission.
    void AllowedNotification();
    // The switch of key "s<number>" changed (number 1 to 9).
    void switchChanged(int number, const ui::Switch& sender);
    void s1(const ui::Switch& sender) { switchChanged(1, sender); }
    void s2(const ui::Switch& sender) { switchChanged(2, sender); }
    void s3(const ui::Switch& sender) { switchChanged(3, sender); }
    void s4(const ui::Switch& sender) { switchChanged(4, sender); }
    void s5(const ui::Switch& sender) { switchChanged(5, sender); }
    void s6(const ui::Switch& sender) { switchChanged(6, sender); }
    void s7(const ui::Switch& sender) { switchChanged(7, sender); }
    void s8(const ui::Switch& sender) { switchChanged(8, sender); }
    void s9(const ui::Switch& sender) { switchChanged(9, sender); }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

    const std::shared_ptr<ui::TableView>& settings() const { return m_settings; }
    const std::vector<std::shared_ptr<ui::Switch>>& switchers() const { return m_switchers; }

private:
    std::vector<std::string> m_names;
    std::vector<std::shared_ptr<ui::Switch>> m_switchers;
    // The switch of "s1", never shown.
    std::shared_ptr<ui::Switch> m_receiveNewMsg;
    std::shared_ptr<ui::TableView> m_settings;
};

} // namespace school
